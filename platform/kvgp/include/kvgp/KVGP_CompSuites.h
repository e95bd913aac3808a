/* Suites over the host's compositions, footage and layers. */
#ifndef KVGP_COMP_SUITES_H
#define KVGP_COMP_SUITES_H

#include "kvgp/KVGP_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A point or size in pixels. */
typedef struct {
  double x;
  double y;
} KVGP_FloatPoint;

/* ---- "KVGP Comp Suite" 25 ---- */
#define kKVGPCompSuite "KVGP Comp Suite"
#define kKVGPCompSuiteVersion25 25
typedef struct {
  /* *compP = the composition of a composition item (NULL for another item). */
  KVGP_Err (*GetCompFromItem)(KVGP_ItemH item, KVGP_CompH* compP);
  /* *itemP = the item of the composition. */
  KVGP_Err (*GetItemFromComp)(KVGP_CompH comp, KVGP_ItemH* itemP);
  /* *fpsP = the composition's frame rate in frames per second. */
  KVGP_Err (*GetCompFramerate)(KVGP_CompH comp, double* fpsP);
  /* Sets the composition's frame rate. */
  KVGP_Err (*SetCompFramerate)(KVGP_CompH comp, const double* fpsP);
  /* *colorP = the background colour. */
  KVGP_Err (*GetCompBGColor)(KVGP_CompH comp, KVGP_Color* colorP);
  /* Sets the background colour. */
  KVGP_Err (*SetCompBGColor)(KVGP_CompH comp, const KVGP_Color* colorP);
  /* *compP = a new composition in parentFolder named by the UTF-16 text; frameRate is {scale, value} of the frame duration. */
  KVGP_Err (*CreateComp)(KVGP_ItemH parentFolder, const KVGP_UTF16Char* nameZ, int32_t width, int32_t height,
                         const KVGP_Ratio* pixelAspectRatioP, const KVGP_Time* durationP, const KVGP_Ratio* frameRateP,
                         KVGP_CompH* compP);
  /* *layerP = a new solid layer (and its solid item) of the rectangle's size and the colour. */
  KVGP_Err (*CreateSolidInComp)(KVGP_CompH comp, const KVGP_UTF16Char* nameZ, const KVGP_Rect* rectP,
                                const KVGP_Color* colorP, const KVGP_Time* frameDurationP, const KVGP_Time* durationP,
                                KVGP_LayerH* layerP);
  /* *layerP = a new point text layer; selectNew selects it. */
  KVGP_Err (*CreateTextLayerInComp)(KVGP_CompH comp, KVGP_Boolean selectNew, KVGP_LayerH* layerP);
  /* *layerP = a new box text layer of the box size; selectNew selects it. */
  KVGP_Err (*CreateBoxTextLayerInComp)(KVGP_CompH comp, KVGP_Boolean selectNew, KVGP_FloatPoint boxSize, KVGP_LayerH* layerP);
  /* *layerP = a new empty vector (shape) layer. */
  KVGP_Err (*CreateVectorLayerInComp)(KVGP_CompH comp, KVGP_LayerH* layerP);
  /* *timeP = the time shown for the composition's start. */
  KVGP_Err (*GetCompDisplayStartTime)(KVGP_CompH comp, KVGP_Time* timeP);
  /* Sets the time shown for the composition's start. */
  KVGP_Err (*SetCompDisplayStartTime)(KVGP_CompH comp, const KVGP_Time* timeP);
  /* Sets the composition's duration. */
  KVGP_Err (*SetCompDuration)(KVGP_CompH comp, const KVGP_Time* durationP);
  /* *dropFrameP = whether times are shown drop-frame. */
  KVGP_Err (*GetCompDisplayDropFrame)(KVGP_CompH comp, KVGP_Boolean* dropFrameP);
  /* Sets whether times are shown drop-frame. */
  KVGP_Err (*SetCompDisplayDropFrame)(KVGP_CompH comp, KVGP_Boolean dropFrame);
  /* *collectionP = a new collection of the selected layers; the caller disposes it. */
  KVGP_Err (*GetNewCollectionFromCompSelection)(KVGP_PluginID pluginID, KVGP_CompH comp, KVGP_CollectionH* collectionP);
  /* Selects the layers of the collection, deselecting the rest. */
  KVGP_Err (*SetSelection)(KVGP_CompH comp, KVGP_CollectionH collection);
  /* Moves the selected layers to start at index. */
  KVGP_Err (*ReorderCompSelection)(KVGP_CompH comp, int32_t index);
  /* *streamP = a new stream of the composition's markers; the caller disposes it. */
  KVGP_Err (*GetNewCompMarkerStream)(KVGP_PluginID pluginID, KVGP_CompH comp, KVGP_StreamH* streamP);
  /* *startP, *durationP = the work area. */
  KVGP_Err (*GetCompWorkArea)(KVGP_CompH comp, KVGP_Time* startP, KVGP_Time* durationP);
  /* Sets the work area. */
  KVGP_Err (*SetCompWorkArea)(KVGP_CompH comp, const KVGP_Time* startP, const KVGP_Time* durationP);
  /* *frameDurationP = the composition's frame duration. */
  KVGP_Err (*GetCompFrameDuration)(KVGP_CompH comp, KVGP_Time* frameDurationP);
} KVGP_CompSuite25;

/* ---- "KVGP Footage Suite" 11 ---- */
#define kKVGPFootageSuite "KVGP Footage Suite"
#define kKVGPFootageSuiteVersion11 11
#define KVGP_FOOTAGE_SIGNATURE_SOLID 0x536F6C69 /* "Soli" */
#define KVGP_FOOTAGE_SIGNATURE_MISSING 0x4D697373 /* "Miss" */
typedef struct {
  /* *footageP = the main footage of a footage item (host-owned). */
  KVGP_Err (*GetMainFootageFromItem)(KVGP_ItemH item, KVGP_FootageH* footageP);
  /* *footageP = the proxy footage of an item (host-owned). */
  KVGP_Err (*GetProxyFootageFromItem)(KVGP_ItemH item, KVGP_FootageH* footageP);
  /* *footageP = new footage read from the UTF-16 path; owned by the caller until added to a project. */
  KVGP_Err (*NewFootage)(KVGP_PluginID pluginID, const KVGP_UTF16Char* pathZ, const KVGP_FootageLayerKey* layerKeyP,
                         const KVGP_FileSequenceImportOptions* sequenceOptionsP, int32_t interpretationStyle,
                         KVGP_FootageH* footageP);
  /* *footageP = new placeholder footage named by the narrow text; owned by the caller. */
  KVGP_Err (*NewPlaceholderFootage)(KVGP_PluginID pluginID, const char* nameZ, int32_t width, int32_t height,
                                    const KVGP_Time* durationP, KVGP_FootageH* footageP);
  /* *footageP = new placeholder footage that remembers a UTF-16 path, platform and file type; owned by the caller. */
  KVGP_Err (*NewPlaceholderFootageWithPath)(KVGP_PluginID pluginID, const KVGP_UTF16Char* pathZ, int32_t platform,
                                            KVGP_FourCC fileType, int32_t width, int32_t height,
                                            const KVGP_Time* durationP, KVGP_FootageH* footageP);
  /* Adds owned footage to the project in folder; the project owns it from then on; *itemP = its item. */
  KVGP_Err (*AddFootageToProject)(KVGP_FootageH footage, KVGP_ItemH folder, KVGP_ItemH* itemP);
  /* Makes owned footage the item's proxy; the item owns it from then on. */
  KVGP_Err (*SetItemProxyFootage)(KVGP_FootageH footage, KVGP_ItemH item);
  /* Disposes footage the caller owns. */
  KVGP_Err (*DisposeFootage)(KVGP_FootageH footage);
  /* *pathHP = a new memory handle with the UTF-16 path of file fileIndex of frame frameNum; the caller frees it. */
  KVGP_Err (*GetFootagePath)(KVGP_PluginID pluginID, KVGP_FootageH footage, int32_t frameNum, int32_t fileIndex,
                             KVGP_MemHandle* pathHP);
  /* *signatureP = the footage's kind as a four-character code (KVGP_FOOTAGE_SIGNATURE_*). */
  KVGP_Err (*GetFootageSignature)(KVGP_FootageH footage, KVGP_FourCC* signatureP);
  /* *layerKeyP = which layer of a layered file the footage reads. */
  KVGP_Err (*GetFootageLayerKey)(KVGP_FootageH footage, KVGP_FootageLayerKey* layerKeyP);
  /* *optionsP = how the footage reads a still sequence. */
  KVGP_Err (*GetFootageSequenceImportOptions)(KVGP_FootageH footage, KVGP_FileSequenceImportOptions* optionsP);
  /* *formatP = the footage's sound format (zeros without audio). */
  KVGP_Err (*GetFootageSoundDataFormat)(KVGP_FootageH footage, KVGP_SoundFormat* formatP);
  /* *interpP = the interpretation of the item's main (proxy 0) or proxy footage. */
  KVGP_Err (*GetFootageInterpretation)(KVGP_ItemH item, KVGP_Boolean proxy, KVGP_FootageInterp* interpP);
  /* Sets the interpretation of the item's main or proxy footage. */
  KVGP_Err (*SetFootageInterpretation)(KVGP_ItemH item, KVGP_Boolean proxy, const KVGP_FootageInterp* interpP);
  /* *colorP = the colour of a solid item. */
  KVGP_Err (*GetSolidFootageColor)(KVGP_ItemH item, KVGP_Boolean proxy, KVGP_Color* colorP);
  /* Sets the colour of a solid item. */
  KVGP_Err (*SetSolidFootageColor)(KVGP_ItemH item, KVGP_Boolean proxy, const KVGP_Color* colorP);
} KVGP_FootageSuite11;

/* ---- "KVGP Layer Suite" 10 ---- */
#define kKVGPLayerSuite "KVGP Layer Suite"
#define kKVGPLayerSuiteVersion10 10
typedef struct {
  /* *numP = the number of layers of the composition. */
  KVGP_Err (*GetCompNumLayers)(KVGP_CompH comp, int32_t* numP);
  /* *layerP = the layer at index (0 is the top). */
  KVGP_Err (*GetCompLayerByIndex)(KVGP_CompH comp, int32_t index, KVGP_LayerH* layerP);
  /* *layerP = the active layer (NULL when none). */
  KVGP_Err (*GetActiveLayer)(KVGP_LayerH* layerP);
  /* *indexP = the layer's index in its composition. */
  KVGP_Err (*GetLayerIndex)(KVGP_LayerH layer, int32_t* indexP);
  /* *itemP = the layer's source item (NULL for layers without one). */
  KVGP_Err (*GetLayerSourceItem)(KVGP_LayerH layer, KVGP_ItemH* itemP);
  /* *idP = the id of the layer's source item (0 without one). */
  KVGP_Err (*GetLayerSourceItemID)(KVGP_LayerH layer, int32_t* idP);
  /* *compP = the composition the layer is in. */
  KVGP_Err (*GetLayerParentComp)(KVGP_LayerH layer, KVGP_CompH* compP);
  /* *nameHP, *sourceNameHP = new memory handles with the UTF-16 layer and source names; the caller frees them. */
  KVGP_Err (*GetLayerName)(KVGP_PluginID pluginID, KVGP_LayerH layer, KVGP_MemHandle* nameHP, KVGP_MemHandle* sourceNameHP);
  /* Renames the layer (UTF-16). */
  KVGP_Err (*SetLayerName)(KVGP_LayerH layer, const KVGP_UTF16Char* nameZ);
  /* *flagsP = KVGP_LayerFlag_* bits. */
  KVGP_Err (*GetLayerFlags)(KVGP_LayerH layer, KVGP_LayerFlags* flagsP);
  /* Sets or clears one layer flag. */
  KVGP_Err (*SetLayerFlag)(KVGP_LayerH layer, KVGP_LayerFlags flag, KVGP_Boolean value);
  /* *inPointP = the layer's in-point in the time mode. */
  KVGP_Err (*GetLayerInPoint)(KVGP_LayerH layer, KVGP_TimeMode timeMode, KVGP_Time* inPointP);
  /* *durationP = the layer's duration in the time mode. */
  KVGP_Err (*GetLayerDuration)(KVGP_LayerH layer, KVGP_TimeMode timeMode, KVGP_Time* durationP);
  /* *offsetP = the layer's start offset in its composition. */
  KVGP_Err (*GetLayerOffset)(KVGP_LayerH layer, KVGP_Time* offsetP);
  /* Sets the layer's start offset. */
  KVGP_Err (*SetLayerOffset)(KVGP_LayerH layer, const KVGP_Time* offsetP);
  /* Sets in-point and duration in the time mode. */
  KVGP_Err (*SetLayerInPointAndDuration)(KVGP_LayerH layer, KVGP_TimeMode timeMode, const KVGP_Time* inPointP,
                                         const KVGP_Time* durationP);
  /* *compTimeP = the composition time of a layer time. */
  KVGP_Err (*ConvertLayerToCompTime)(KVGP_LayerH layer, const KVGP_Time* layerTimeP, KVGP_Time* compTimeP);
  /* *stretchP = the layer's time stretch {num, den}. */
  KVGP_Err (*GetLayerStretch)(KVGP_LayerH layer, KVGP_Ratio* stretchP);
  /* Sets the layer's time stretch. */
  KVGP_Err (*SetLayerStretch)(KVGP_LayerH layer, const KVGP_Ratio* stretchP);
  /* *modeP = the layer's transfer mode. */
  KVGP_Err (*GetLayerTransferMode)(KVGP_LayerH layer, KVGP_TransferMode* modeP);
  /* Sets the layer's transfer mode. */
  KVGP_Err (*SetLayerTransferMode)(KVGP_LayerH layer, const KVGP_TransferMode* modeP);
  /* *validP = whether item can be added to comp as a layer. */
  KVGP_Err (*IsAddLayerValid)(KVGP_ItemH item, KVGP_CompH comp, KVGP_Boolean* validP);
  /* *layerP = a new layer of item at the top of comp. */
  KVGP_Err (*AddLayer)(KVGP_ItemH item, KVGP_CompH comp, KVGP_LayerH* layerP);
  /* Deletes the layer. */
  KVGP_Err (*DeleteLayer)(KVGP_LayerH layer);
  /* *audioOnP = whether the layer's audio plays. */
  KVGP_Err (*IsLayerAudioOn)(KVGP_LayerH layer, KVGP_Boolean* audioOnP);
  /* *parentP = the layer's parent layer (NULL without one). */
  KVGP_Err (*GetLayerParent)(KVGP_LayerH layer, KVGP_LayerH* parentP);
  /* Sets the layer's parent layer (NULL clears it). */
  KVGP_Err (*SetLayerParent)(KVGP_LayerH layer, KVGP_LayerH parent);
} KVGP_LayerSuite10;

#ifdef __cplusplus
}
#endif

#endif /* KVGP_COMP_SUITES_H */
