/* Suites over the host's streams (animatable properties), keyframes, effects,
 * masks, mask outlines and markers. */
#ifndef KVGP_STREAM_SUITES_H
#define KVGP_STREAM_SUITES_H

#include "kvgp/KVGP_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- "KVGP Stream Suite" 9 ---- */
#define kKVGPStreamSuite "KVGP Stream Suite"
#define kKVGPStreamSuiteVersion9 9
typedef struct {
  /* *legalP = whether the layer has a stream of that kind. */
  KVGP_Err (*IsStreamLegal)(KVGP_LayerH layer, KVGP_StreamKind kind, KVGP_Boolean* legalP);
  /* *canVaryP = whether the stream can take keyframes. */
  KVGP_Err (*CanVaryOverTime)(KVGP_StreamH stream, KVGP_Boolean* canVaryP);
  /* *maskP = the interpolations the stream allows (KVGP_InterpMask_* bits). */
  KVGP_Err (*GetValidInterpolations)(KVGP_StreamH stream, int32_t* maskP);
  /* *streamP = a new reference to the layer's stream of that kind; the caller disposes it. */
  KVGP_Err (*GetNewLayerStream)(KVGP_PluginID pluginID, KVGP_LayerH layer, KVGP_StreamKind kind, KVGP_StreamH* streamP);
  /* *numP = the number of parameter streams of the effect. */
  KVGP_Err (*GetEffectNumParamStreams)(KVGP_EffectH effect, int32_t* numP);
  /* *streamP = a new reference to parameter stream index of the effect; the caller disposes it. */
  KVGP_Err (*GetNewEffectStreamByIndex)(KVGP_PluginID pluginID, KVGP_EffectH effect, int32_t index, KVGP_StreamH* streamP);
  /* *streamP = a new reference to the mask's stream of that kind (KVGP_MaskStream_*); the caller disposes it. */
  KVGP_Err (*GetNewMaskStream)(KVGP_PluginID pluginID, KVGP_MaskH mask, KVGP_StreamKind kind, KVGP_StreamH* streamP);
  /* Disposes a stream reference. */
  KVGP_Err (*DisposeStream)(KVGP_StreamH stream);
  /* *nameHP = a new memory handle with the stream's UTF-16 name (forceEnglish: its English name); the caller frees it. */
  KVGP_Err (*GetStreamName)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_Boolean forceEnglish, KVGP_MemHandle* nameHP);
  /* *propertiesP = the stream's flags and value range. */
  KVGP_Err (*GetStreamProperties)(KVGP_StreamH stream, KVGP_StreamProperties* propertiesP);
  /* *variesP = whether the stream has keyframes or an expression. */
  KVGP_Err (*IsStreamTimevarying)(KVGP_StreamH stream, KVGP_Boolean* variesP);
  /* *typeP = the kind of value the stream holds. */
  KVGP_Err (*GetStreamType)(KVGP_StreamH stream, int32_t* typeP);
  /* *valueP = a new value of the stream at the time (preExpression 1: before its expression); the caller disposes it. */
  KVGP_Err (*GetNewStreamValue)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_TimeMode timeMode,
                                const KVGP_Time* timeP, KVGP_Boolean preExpression, KVGP_StreamValue* valueP);
  /* Disposes what a stream value holds (marker, outline, text document, data handle). */
  KVGP_Err (*DisposeStreamValue)(KVGP_StreamValue* valueP);
  /* Sets the stream's value where it has no keyframes; the host copies what the value holds. */
  KVGP_Err (*SetStreamValue)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_StreamValue* valueP);
  /* *onP = whether the stream's expression is switched on. */
  KVGP_Err (*GetExpressionState)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_Boolean* onP);
  /* Switches the stream's expression on or off. */
  KVGP_Err (*SetExpressionState)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_Boolean on);
  /* *duplicateP = another reference to the same stream; the caller disposes it. */
  KVGP_Err (*DuplicateStreamRef)(KVGP_PluginID pluginID, KVGP_StreamH stream, KVGP_StreamH* duplicateP);
} KVGP_StreamSuite9;

/* ---- "KVGP Keyframe Suite" 4 ---- */
#define kKVGPKeyframeSuite "KVGP Keyframe Suite"
#define kKVGPKeyframeSuiteVersion4 4
typedef struct {
  /* *numP = the number of keyframes of the stream. */
  KVGP_Err (*GetStreamNumKFs)(KVGP_StreamH stream, int32_t* numP);
  /* *timeP = the time of keyframe index in the time mode. */
  KVGP_Err (*GetKeyframeTime)(KVGP_StreamH stream, int32_t index, KVGP_TimeMode timeMode, KVGP_Time* timeP);
  /* Inserts a keyframe at the time (or finds the one there); *indexP = its index. */
  KVGP_Err (*InsertKeyframe)(KVGP_StreamH stream, KVGP_TimeMode timeMode, const KVGP_Time* timeP, int32_t* indexP);
  /* Deletes keyframe index. */
  KVGP_Err (*DeleteKeyframe)(KVGP_StreamH stream, int32_t index);
  /* *valueP = a new copy of keyframe index's value; the caller disposes it. */
  KVGP_Err (*GetNewKeyframeValue)(KVGP_PluginID pluginID, KVGP_StreamH stream, int32_t index, KVGP_StreamValue* valueP);
  /* Sets keyframe index's value; the host copies what the value holds. */
  KVGP_Err (*SetKeyframeValue)(KVGP_StreamH stream, int32_t index, const KVGP_StreamValue* valueP);
  /* *dimensionsP = the number of value dimensions of the stream. */
  KVGP_Err (*GetStreamValueDimensionality)(KVGP_StreamH stream, int32_t* dimensionsP);
  /* *dimensionsP = the number of temporal ease dimensions of the stream. */
  KVGP_Err (*GetStreamTemporalDimensionality)(KVGP_StreamH stream, int32_t* dimensionsP);
  /* *inP, *outP = new values with the spatial tangents of keyframe index; the caller disposes them. */
  KVGP_Err (*GetNewKeyframeSpatialTangents)(KVGP_PluginID pluginID, KVGP_StreamH stream, int32_t index,
                                            KVGP_StreamValue* inP, KVGP_StreamValue* outP);
  /* Sets the spatial tangents of keyframe index. */
  KVGP_Err (*SetKeyframeSpatialTangents)(KVGP_StreamH stream, int32_t index, const KVGP_StreamValue* inP,
                                         const KVGP_StreamValue* outP);
  /* *inP, *outP = the temporal ease of keyframe index in dimension. */
  KVGP_Err (*GetKeyframeTemporalEase)(KVGP_StreamH stream, int32_t index, int32_t dimension, KVGP_KeyframeEase* inP,
                                      KVGP_KeyframeEase* outP);
  /* Sets the temporal ease of keyframe index in dimension; influence must lie in 0..1. */
  KVGP_Err (*SetKeyframeTemporalEase)(KVGP_StreamH stream, int32_t index, int32_t dimension,
                                      const KVGP_KeyframeEase* inP, const KVGP_KeyframeEase* outP);
  /* *flagsP = KVGP_KeyframeFlag_* bits of keyframe index. */
  KVGP_Err (*GetKeyframeFlags)(KVGP_StreamH stream, int32_t index, KVGP_KeyframeFlags* flagsP);
  /* Sets or clears one flag of keyframe index. */
  KVGP_Err (*SetKeyframeFlag)(KVGP_StreamH stream, int32_t index, KVGP_KeyframeFlags flag, KVGP_Boolean value);
  /* *inP, *outP = the in and out interpolation (KVGP_Interp_*) of keyframe index. */
  KVGP_Err (*GetKeyframeInterpolation)(KVGP_StreamH stream, int32_t index, int32_t* inP, int32_t* outP);
  /* Sets the in and out interpolation of keyframe index. */
  KVGP_Err (*SetKeyframeInterpolation)(KVGP_StreamH stream, int32_t index, int32_t in, int32_t out);
} KVGP_KeyframeSuite4;

/* ---- "KVGP Effect Suite" 4 ---- */
#define kKVGPEffectSuite "KVGP Effect Suite"
#define kKVGPEffectSuiteVersion4 4
typedef struct {
  /* *numP = the number of effects applied to the layer. */
  KVGP_Err (*GetLayerNumEffects)(KVGP_LayerH layer, int32_t* numP);
  /* *effectP = a new reference to the layer's effect at index; the caller disposes it. */
  KVGP_Err (*GetLayerEffectByIndex)(KVGP_PluginID pluginID, KVGP_LayerH layer, int32_t index, KVGP_EffectH* effectP);
  /* *keyP = the installed effect the applied effect is an instance of. */
  KVGP_Err (*GetInstalledKeyFromLayerEffect)(KVGP_EffectH effect, KVGP_InstalledEffectKey* keyP);
  /* *defP = the definition of parameter index (0 is the input layer). */
  KVGP_Err (*GetEffectParamDef)(KVGP_PluginID pluginID, KVGP_EffectH effect, int32_t index, KVGP_EffectParamDef* defP);
  /* *flagsP = the effect's flags (bit 1: the effect is on). */
  KVGP_Err (*GetEffectFlags)(KVGP_EffectH effect, int32_t* flagsP);
  /* Sets the flags of the mask to the bits of flags. */
  KVGP_Err (*SetEffectFlags)(KVGP_EffectH effect, int32_t mask, int32_t flags);
  /* Moves the effect to index in its layer's list. */
  KVGP_Err (*ReorderEffect)(KVGP_EffectH effect, int32_t index);
  /* *effectP = a new reference to a new instance of the installed effect at the end of the layer's list. */
  KVGP_Err (*ApplyEffect)(KVGP_PluginID pluginID, KVGP_LayerH layer, KVGP_InstalledEffectKey key, KVGP_EffectH* effectP);
  /* Deletes the effect from its layer (the reference stays to be disposed). */
  KVGP_Err (*DeleteLayerEffect)(KVGP_EffectH effect);
  /* Disposes an effect reference. */
  KVGP_Err (*DisposeEffect)(KVGP_EffectH effect);
  /* *numP = the number of installed effects. */
  KVGP_Err (*GetNumInstalledEffects)(int32_t* numP);
  /* *nextP = the installed effect after key (0 gives the first; 0 after the last). */
  KVGP_Err (*GetNextInstalledEffect)(KVGP_InstalledEffectKey key, KVGP_InstalledEffectKey* nextP);
  /* Copies the installed effect's narrow display name, cut to bufferSize - 1 bytes and terminated. */
  KVGP_Err (*GetEffectName)(KVGP_InstalledEffectKey key, char* nameZ, int32_t bufferSize);
  /* Copies the installed effect's narrow match name, cut to bufferSize - 1 bytes and terminated. */
  KVGP_Err (*GetEffectMatchName)(KVGP_InstalledEffectKey key, char* matchNameZ, int32_t bufferSize);
  /* Copies the installed effect's narrow category, cut to bufferSize - 1 bytes and terminated. */
  KVGP_Err (*GetEffectCategory)(KVGP_InstalledEffectKey key, char* categoryZ, int32_t bufferSize);
  /* *numP = the number of masks the effect refers to. */
  KVGP_Err (*GetEffectNumMasks)(KVGP_EffectH effect, int32_t* numP);
  /* *streamP = a new reference to the stream of a new effect mask that refers to mask maskID; the caller disposes it. */
  KVGP_Err (*AddEffectMask)(KVGP_EffectH effect, int32_t maskID, KVGP_StreamH* streamP);
} KVGP_EffectSuite4;

/* ---- "KVGP Layer Mask Suite" 5 ---- */
#define kKVGPLayerMaskSuite "KVGP Layer Mask Suite"
#define kKVGPLayerMaskSuiteVersion5 5
typedef struct {
  /* *numP = the number of masks of the layer. */
  KVGP_Err (*GetLayerNumMasks)(KVGP_LayerH layer, int32_t* numP);
  /* *maskP = a new reference to the layer's mask at index; the caller disposes it. */
  KVGP_Err (*GetLayerMaskByIndex)(KVGP_LayerH layer, int32_t index, KVGP_MaskH* maskP);
  /* *maskP = a new reference to a new mask at the end of the layer's list; *indexP = its index. */
  KVGP_Err (*CreateNewMask)(KVGP_LayerH layer, KVGP_MaskH* maskP, int32_t* indexP);
  /* *duplicateP = another reference to the same mask; the caller disposes it. */
  KVGP_Err (*DuplicateMask)(KVGP_MaskH mask, KVGP_MaskH* duplicateP);
  /* Disposes a mask reference. */
  KVGP_Err (*DisposeMask)(KVGP_MaskH mask);
  /* Deletes the mask from its layer (the reference stays to be disposed). */
  KVGP_Err (*DeleteMaskFromLayer)(KVGP_MaskH mask);
  /* *idP = the mask's id, unique in its layer. */
  KVGP_Err (*GetMaskID)(KVGP_MaskH mask, int32_t* idP);
  /* *modeP = the mask's mode (KVGP_MaskMode_*). */
  KVGP_Err (*GetMaskMode)(KVGP_MaskH mask, int32_t* modeP);
  /* Sets the mask's mode. */
  KVGP_Err (*SetMaskMode)(KVGP_MaskH mask, int32_t mode);
  /* *invertedP = whether the mask is inverted. */
  KVGP_Err (*GetMaskInvert)(KVGP_MaskH mask, KVGP_Boolean* invertedP);
  /* Sets whether the mask is inverted. */
  KVGP_Err (*SetMaskInvert)(KVGP_MaskH mask, KVGP_Boolean inverted);
} KVGP_LayerMaskSuite5;

/* ---- "KVGP Mask Outline Suite" 3 ---- */
#define kKVGPMaskOutlineSuite "KVGP Mask Outline Suite"
#define kKVGPMaskOutlineSuiteVersion3 3
typedef struct {
  /* *openP = whether the outline is open. */
  KVGP_Err (*IsMaskOutlineOpen)(KVGP_MaskOutlineH outline, KVGP_Boolean* openP);
  /* Sets whether the outline is open. */
  KVGP_Err (*SetMaskOutlineOpen)(KVGP_MaskOutlineH outline, KVGP_Boolean open);
  /* *numP = the number of vertices. */
  KVGP_Err (*GetMaskOutlineNumVertices)(KVGP_MaskOutlineH outline, int32_t* numP);
  /* *vertexP = vertex index. */
  KVGP_Err (*GetMaskOutlineVertexInfo)(KVGP_MaskOutlineH outline, int32_t index, KVGP_MaskVertex* vertexP);
  /* Sets vertex index. */
  KVGP_Err (*SetMaskOutlineVertexInfo)(KVGP_MaskOutlineH outline, int32_t index, const KVGP_MaskVertex* vertexP);
  /* Inserts a vertex at position (a copy of its neighbour). */
  KVGP_Err (*CreateVertex)(KVGP_MaskOutlineH outline, int32_t insertPosition);
  /* Deletes vertex index. */
  KVGP_Err (*DeleteVertex)(KVGP_MaskOutlineH outline, int32_t index);
} KVGP_MaskOutlineSuite3;

/* ---- "KVGP Marker Suite" 2 (optional) ---- */
#define kKVGPMarkerSuite "KVGP Marker Suite"
#define kKVGPMarkerSuiteVersion2 2
typedef struct {
  /* *markerP = a new empty marker; the caller disposes it (the host copies a marker set as a value). */
  KVGP_Err (*NewMarker)(KVGP_MarkerH* markerP);
  /* Disposes a marker. */
  KVGP_Err (*DisposeMarker)(KVGP_MarkerH marker);
  /* *duplicateP = a new copy of the marker; the caller disposes it. */
  KVGP_Err (*DuplicateMarker)(KVGP_MarkerH marker, KVGP_MarkerH* duplicateP);
  /* *valueP = one marker flag. */
  KVGP_Err (*GetMarkerFlag)(KVGP_MarkerH marker, int32_t flag, KVGP_Boolean* valueP);
  /* Sets or clears one marker flag. */
  KVGP_Err (*SetMarkerFlag)(KVGP_MarkerH marker, int32_t flag, KVGP_Boolean value);
  /* *textHP = a new memory handle with the UTF-16 text of the kind (KVGP_MarkerString_*); the caller frees it. */
  KVGP_Err (*GetMarkerString)(KVGP_PluginID pluginID, KVGP_MarkerH marker, int32_t kind, KVGP_MemHandle* textHP);
  /* Sets the text of the kind from length UTF-16 units. */
  KVGP_Err (*SetMarkerString)(KVGP_MarkerH marker, int32_t kind, const KVGP_UTF16Char* text, int32_t length);
  /* *durationP = the marker's duration. */
  KVGP_Err (*GetMarkerDuration)(KVGP_MarkerH marker, KVGP_Time* durationP);
  /* Sets the marker's duration. */
  KVGP_Err (*SetMarkerDuration)(KVGP_MarkerH marker, const KVGP_Time* durationP);
  /* *numP = the number of cue-point parameters. */
  KVGP_Err (*CountCuePointParams)(KVGP_MarkerH marker, int32_t* numP);
  /* *keyHP, *valueHP = new memory handles with the UTF-16 key and value of parameter index; the caller frees them. */
  KVGP_Err (*GetIndCuePointParam)(KVGP_PluginID pluginID, KVGP_MarkerH marker, int32_t index, KVGP_MemHandle* keyHP,
                                  KVGP_MemHandle* valueHP);
  /* Inserts an empty cue-point parameter at index. */
  KVGP_Err (*InsertCuePointParam)(KVGP_MarkerH marker, int32_t index);
  /* Sets key and value (each keyLength / valueLength UTF-16 units) of parameter index. */
  KVGP_Err (*SetIndCuePointParam)(KVGP_MarkerH marker, int32_t index, const KVGP_UTF16Char* key, int32_t keyLength,
                                  const KVGP_UTF16Char* value, int32_t valueLength);
  /* Deletes parameter index. */
  KVGP_Err (*DeleteIndCuePointParam)(KVGP_MarkerH marker, int32_t index);
} KVGP_MarkerSuite2;

#ifdef __cplusplus
}
#endif

#endif /* KVGP_STREAM_SUITES_H */
