#pragma once
// Contract checks of the family's libraries. A failed check first goes to the
// contract reporter (the condition text and the place), then raises
// ContractViolation with the localisable input-contract text.
#include <functional>
#include <stdexcept>
#include <string>

namespace qelcore {

/// The text of every input-contract violation.
inline constexpr const char* kInputContractViolationText =
    "$$$/qelcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!";

class ContractViolation : public std::logic_error {
public:
  ContractViolation() : std::logic_error(kInputContractViolationText) {}
};

/// Receives (condition text, place) of each failed check; by default writes nothing.
using ContractReporter = std::function<void(const std::string& condition, const std::string& place)>;
/// Installs a reporter and answers the previous one.
ContractReporter SetContractReporter(ContractReporter reporter);

/// Reports and throws ContractViolation when the condition is false.
void CheckInputContract(bool condition, const char* conditionText, const char* place);

}  // namespace qelcore
