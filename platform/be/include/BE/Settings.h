#pragma once
// Settings objects, made by class identifier: project settings with their
// video, capture and field settings.
#include "BE/Types.h"
#include "TVM/ParamValue.h"

namespace BE {

/// Video settings of a project: frame rate, pixel aspect ratio, frame rectangle.
struct IVideoSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("2B7D0C61-94E3-4A58-A1F6-3D8C5B0E7A92")
  virtual FrameRate GetFrameRate() const = 0;
  virtual void SetFrameRate(FrameRate rate) = 0;
  virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
  virtual void SetPixelAspectRatio(PixelAspectRatio par) = 0;
  virtual FrameRect GetFrameRect() const = 0;
  virtual void SetFrameRect(const FrameRect& rect) = 0;
};
using IVideoSettingsRef = VRT::InterfaceRef<IVideoSettings>;

/// Capture settings (class kCaptureSettingsClassID).
struct ICaptureSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("7E4A1D28-C5B9-4F03-8A6E-1B9D7C2F0E54")
  virtual FrameRate GetFrameRate() const = 0;
  virtual void SetFrameRate(FrameRate rate) = 0;
  /// The capture format's GUID (all zero: none).
  virtual qelcore::Guid GetCaptureFormat() const = 0;
  virtual void SetCaptureFormat(const qelcore::Guid& format) = 0;
};
using ICaptureSettingsRef = VRT::InterfaceRef<ICaptureSettings>;
extern const VRT::ClassID kCaptureSettingsClassID;

/// Field settings (class kFieldSettingsClassID): the field type 0 progressive, 1 upper first, 2 lower first.
struct IFieldSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("C3F85E16-0A7B-4D29-B4E8-6F1A2D9C3B07")
  virtual int32_t GetFieldType() const = 0;
  virtual void SetFieldType(int32_t fieldType) = 0;
};
using IFieldSettingsRef = VRT::InterfaceRef<IFieldSettings>;
extern const VRT::ClassID kFieldSettingsClassID;

/// Project settings (class kProjectSettingsClassID). Defaults: NTSC rate, square
/// pixels, 720 x 480, 48 kHz stereo audio, progressive fields.
struct IProjectSettings : VRT::IUnknown {
  VRT_INTERFACE_ID("F0A9B3C2-6D18-4E57-9C4A-8E2B1D7F6A05")
  /// The video settings (the same object every time; changes are kept).
  virtual IVideoSettingsRef GetVideoSettings() const = 0;
  /// The time display code (qelmediatypes time display; 102 by default).
  virtual uint32_t GetTimeDisplay() const = 0;
  virtual void SetTimeDisplay(uint32_t code) = 0;
  /// The editing mode GUID.
  virtual qelcore::Guid GetEditingMode() const = 0;
  virtual void SetEditingMode(const qelcore::Guid& mode) = 0;
  /// The capture settings (a copy is kept; empty until set).
  virtual ICaptureSettingsRef GetCaptureSettings() const = 0;
  virtual void SetCaptureSettings(const ICaptureSettingsRef& settings) = 0;
  /// A copy of the field settings; SetFieldSettings stores one back.
  virtual IFieldSettingsRef GetFieldSettings() const = 0;
  virtual void SetFieldSettings(const IFieldSettingsRef& settings) = 0;
  /// The audio sample duration in ticks (5292000 = 48 kHz by default).
  virtual int64_t GetAudioSampleDuration() const = 0;
  virtual void SetAudioSampleDuration(int64_t ticks) = 0;
  /// The audio channel layout (stereo by default).
  virtual TVM::AudioChannelType GetAudioChannelType() const = 0;
  virtual void SetAudioChannelType(TVM::AudioChannelType type) = 0;
};
using IProjectSettingsRef = VRT::InterfaceRef<IProjectSettings>;
extern const VRT::ClassID kProjectSettingsClassID;

/// 48 kHz in ticks per sample.
inline constexpr int64_t kAudioSampleDuration48k = 5292000;

}  // namespace BE
