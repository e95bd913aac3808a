#pragma once
// The most-recently-used shape style: the eleven style fields of the last
// shape style used, from which a new shape starts. Every accessor holds the
// class's process-wide recursive mutex for its whole body.
#include <boost/shared_ptr.hpp>

#include "graphics/Color.h"
#include "graphics/ShapeStyle.h"

namespace KLX {

class MRUShapeStyle {
public:
  /// Fill red and visible, stroke white and hidden with width 1, shadow black
  /// and hidden with opacity 100, angle 135, offset 10 and blur 0.
  MRUShapeStyle();
  virtual ~MRUShapeStyle();

  /// Takes the style from the reference holder or makes it (and lends it to
  /// the shape-style records); true whenever it returns.
  static bool Init();
  static void Terminate();
  static boost::shared_ptr<MRUShapeStyle> GetInstance();

  Color GetFillColor();
  Color GetStrokeColor();
  Color GetShadowColor();
  void SetFillColor(const Color& color);
  void SetStrokeColor(const Color& color);
  void SetShadowColor(const Color& color);
  bool GetFillVisible();
  bool GetStrokeVisible();
  bool GetShadowVisible();
  void SetFillVisible(bool visible);
  void SetStrokeVisible(bool visible);
  void SetShadowVisible(bool visible);
  float GetStrokeWidth();
  float GetShadowOpacity();
  float GetShadowAngle();
  float GetShadowOffset();
  float GetShadowBlur();
  void SetStrokeWidth(float value);
  void SetShadowOpacity(float value);
  void SetShadowAngle(float value);
  void SetShadowOffset(float value);
  void SetShadowBlur(float value);

  /// A shape style record of version 1 with the eleven fields.
  ShapeStyle GetStyle();
  /// Copies the record's eleven fields; its version is not kept.
  void SetStyle(const ShapeStyle& style);

private:
  Color fillColor_;
  bool fillVisible_;
  Color strokeColor_;
  bool strokeVisible_;
  float strokeWidth_;
  Color shadowColor_;
  bool shadowVisible_;
  float shadowOpacity_;
  float shadowAngle_;
  float shadowOffset_;
  float shadowBlur_;
};

}  // namespace KLX
