#pragma once
// The most-recently-used text style: a character style with leading and a
// shadow, from which new text starts. Colours are kept as three components
// in 0..1 and exchanged as four-byte colours. Every accessor holds the
// class's process-wide recursive mutex for its whole body.
#include <string>

#include <boost/shared_ptr.hpp>

#include "graphics/Color.h"
#include "graphics/StyleRun.h"

namespace KLX {

class MRUTextStyle {
public:
  /// The font server's default font name (empty while there is no font
  /// server), size 100, white fill shown, white stroke hidden with width 1,
  /// fill over stroke; leading 0; shadow black and hidden with opacity 100,
  /// angle 135, offset 10 and blur 0.
  MRUTextStyle();
  virtual ~MRUTextStyle();

  static bool Init();
  static void Terminate();
  static boost::shared_ptr<MRUTextStyle> GetInstance();

  float GetFontSize();
  float GetKerning();
  float GetTracking();
  float GetTsumi();
  float GetBaselineShift();
  float GetStrokeWidth();
  float GetLeading();
  float GetShadowOpacity();
  float GetShadowAngle();
  float GetShadowOffset();
  float GetShadowBlur();
  void SetFontSize(float value);
  void SetKerning(float value);
  void SetTracking(float value);
  void SetTsumi(float value);
  void SetBaselineShift(float value);
  void SetStrokeWidth(float value);
  void SetLeading(float value);
  void SetShadowOpacity(float value);
  void SetShadowAngle(float value);
  void SetShadowOffset(float value);
  void SetShadowBlur(float value);

  bool GetFillVisible();
  bool GetStrokeVisible();
  bool GetFillOverStroke();
  bool GetShadowVisible();
  void SetFillVisible(bool value);
  void SetStrokeVisible(bool value);
  void SetFillOverStroke(bool value);
  void SetShadowVisible(bool value);

  std::u16string GetFontName();
  void SetFontName(const std::u16string& name);

  /// Each component, clamped to 0..1, times 255 and truncated; the fourth byte 0.
  Color GetFillColor();
  Color GetStrokeColor();
  Color GetShadowColor();
  /// Each byte divided by 255; the fourth byte is ignored.
  void SetFillColor(const Color& color);
  void SetStrokeColor(const Color& color);
  void SetShadowColor(const Color& color);

  StyleRun GetStyleRun();
  /// Replaces the character style; leading and shadow stay.
  void SetStyleRun(StyleRun run);

private:
  StyleRun run_;
  float leading_;
  bool shadowVisible_;
  float shadowRed_;
  float shadowGreen_;
  float shadowBlue_;
  float shadowOpacity_;
  float shadowAngle_;
  float shadowOffset_;
  float shadowBlur_;
};

}  // namespace KLX
