#pragma once
// An effect of a layer, shared by its copies: the last one disposes the
// host's effect reference.
#include <string>

#include "host/KvStream.h"
#include "host/SharedCell.h"
#include "kvgp/KVGP.h"

class KvEffect {
public:
  KvEffect() = default;
  /// Takes ownership of h (null gives an empty effect object).
  explicit KvEffect(KVGP_EffectH h);

  KVGP_EffectH GetHandle() const { return mShared.Get() ? *mShared.Get() : nullptr; }
  bool IsNull() const { return GetHandle() == nullptr; }

  int32_t GetFlags() const;
  /// Sets the flags of mask to the bits of value.
  void SetFlags(int32_t mask, int32_t value) const;
  KVGP_InstalledEffectKey GetInstalledKey() const;
  std::u16string GetMatchName() const;
  /// The parameter value type of parameter n (-1 for none); the second form
  /// also hands back the host's raw parameter type.
  int32_t GetParamType(int32_t n) const;
  int32_t GetParamType(int32_t n, int32_t& hostType) const;
  int32_t GetNumParams() const;
  /// Parameter stream index; with noThrow a host error leaves it null.
  KvStream GetParamStream(int32_t index, bool noThrow = false) const;
  /// Whether any parameter but the first (the input layer) has an active expression.
  bool HasExpression() const;
  /// The stream of a new effect mask that refers to mask maskID.
  KvStream AddMask(int32_t maskID) const;

private:
  static void DisposeHandle(KVGP_EffectH& h) noexcept;
  using Cell = SharedCell<KVGP_EffectH, &KvEffect::DisposeHandle>;
  Cell mShared;
};

/// The installed effect whose match name equals name exactly (case and length
/// included); false when none does.
bool FindInstalledEffect(const std::u16string& name, KVGP_InstalledEffectKey& key);
