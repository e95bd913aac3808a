#pragma once
// The meeting point through which modules that carry the text-engine client
// share one font server and one most-recently-used shape and text style.
#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

namespace KLX {

class __attribute__((visibility("default"))) ReferenceHolder {
public:
  virtual ~ReferenceHolder();

  /// The holder (one more reference); empty when no holder exists.
  static boost::shared_ptr<ReferenceHolder> GetInstance();

  /// A copy of the slot's value; empty when the slot is.
  boost::any GetFontServer();
  boost::any GetMRUTextStyle();
  boost::any GetMRUShapeStyle();
  bool HasFontServer();
  bool HasMRUTextStyle();
  bool HasMRUShapeStyle();
  /// The slot takes a copy of the value (an empty value empties it); the
  /// previous value is released after the copy is made.
  void SetFontServer(const boost::any& value);
  void SetMRUTextStyle(const boost::any& value);
  void SetMRUShapeStyle(const boost::any& value);

  /// Makes the holder when there is none; always true. Not exported.
  __attribute__((visibility("hidden"))) static bool CreateInstance();
  /// Drops the module's reference to the holder. Not exported.
  __attribute__((visibility("hidden"))) static void DestroyInstance();

private:
  __attribute__((visibility("hidden"))) ReferenceHolder();

  boost::any fontServer_;
  boost::any mruTextStyle_;
  boost::any mruShapeStyle_;
};

}  // namespace KLX
