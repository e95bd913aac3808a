/* The host's plug-in interface: basic types, records, handles, the basic suite
 * and the shapes of the entry point and the hooks. Plain C, fixed-width types;
 * every record is laid out the same on every compiler of this platform.
 *
 * Conventions shared by every suite:
 *  - every operation answers a KVGP_Err, 0 for success;
 *  - calls made on behalf of a plug-in pass its KVGP_PluginID;
 *  - handles that a plug-in makes (streams, stream values, masks, markers,
 *    footage, collections, memory handles) it disposes; projects, items,
 *    compositions and layers belong to the host;
 *  - memory handles that carry texts hold zero-terminated UTF-16;
 *  - "narrow" texts are zero-terminated UTF-8 on this platform. */
#ifndef KVGP_TYPES_H
#define KVGP_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t KVGP_Err;
typedef uint8_t KVGP_Boolean;
typedef int32_t KVGP_PluginID;

/* One UTF-16 code unit. */
#ifdef __cplusplus
typedef char16_t KVGP_UTF16Char;
#else
typedef uint16_t KVGP_UTF16Char;
#endif

/* Results the host answers besides 0. */
enum {
  KVGP_Err_NONE = 0,
  KVGP_Err_GENERIC = 1,          /* an unspecified failure */
  KVGP_Err_OUT_OF_MEMORY = 4,    /* the host could not allocate */
  KVGP_Err_BAD_PARAMETER = 5,    /* an argument was null or out of range */
  KVGP_Err_NOT_FOUND = 12,       /* no such object */
  KVGP_Err_MISSING_SUITE = 13,   /* the suite asked for is not offered */
  KVGP_Err_NOT_IMPLEMENTED = 14, /* the host does not implement the call */
  KVGP_Err_BAD_HANDLE = 15       /* a handle the host does not know */
};

/* Opaque handles. Host-owned: projects, items, compositions, layers. */
typedef struct KVGP_Project* KVGP_ProjectH;
typedef struct KVGP_Item* KVGP_ItemH;
typedef struct KVGP_Comp* KVGP_CompH;
typedef struct KVGP_Layer* KVGP_LayerH;
/* Plug-in-owned once made: disposed through their suite. */
typedef struct KVGP_Footage* KVGP_FootageH;
typedef struct KVGP_Stream* KVGP_StreamH;
typedef struct KVGP_Effect* KVGP_EffectH;
typedef struct KVGP_Mask* KVGP_MaskH;
typedef struct KVGP_MaskOutline* KVGP_MaskOutlineH; /* borrowed from the stream value it came from */
typedef struct KVGP_Marker* KVGP_MarkerH;
typedef struct KVGP_Collection* KVGP_CollectionH;
typedef struct KVGP_MemHandleRec* KVGP_MemHandle;
typedef struct KVGP_TextDocument* KVGP_TextDocumentH;
typedef struct KVGP_Window* KVGP_WindowH;
/* A handle of the handle suite: a pointer to the block's pointer. */
typedef void** KVGP_DataHandle;
/* An installed effect, numbered from 1; 0 starts a walk. */
typedef int32_t KVGP_InstalledEffectKey;
typedef int32_t KVGP_Command;
typedef int32_t KVGP_MenuID;
typedef int32_t KVGP_StreamKind;
typedef int32_t KVGP_TimeMode;
typedef int32_t KVGP_LayerFlags;
typedef int32_t KVGP_KeyframeFlags;
typedef int32_t KVGP_ItemType;
typedef int32_t KVGP_FourCC;

/* The plug-in's global and hook references, as the host hands them back. */
typedef void* KVGP_GlobalRefcon;
typedef void* KVGP_CommandRefcon;
typedef void* KVGP_UpdateMenuRefcon;
typedef void* KVGP_DeathRefcon;
/* The reference the suites suite hands back for a suite a plug-in added. */
typedef void* KVGP_AddedSuiteRef;
/* The host's saved error-report state of a quiet-errors bracket. */
typedef struct { int32_t reserved[4]; } KVGP_ErrReportState;

/* Item types. */
enum { KVGP_ItemType_NONE = 0, KVGP_ItemType_FOLDER = 1, KVGP_ItemType_COMP = 2, KVGP_ItemType_FOOTAGE = 4 };
/* Item flags. */
enum { KVGP_ItemFlag_HAS_PROXY = 0x2, KVGP_ItemFlag_HAS_VIDEO = 0x10, KVGP_ItemFlag_HAS_AUDIO = 0x20, KVGP_ItemFlag_STILL = 0x40 };
/* Time modes: times relative to the layer, or to the composition. */
enum { KVGP_TimeMode_LAYER = 0, KVGP_TimeMode_COMP = 1 };
/* Layer flags. */
enum {
  KVGP_LayerFlag_VIDEO_ACTIVE = 0x1, KVGP_LayerFlag_AUDIO_ACTIVE = 0x2, KVGP_LayerFlag_EFFECTS_ACTIVE = 0x4,
  KVGP_LayerFlag_LOCKED = 0x20,
  KVGP_LayerFlag_COLLAPSE = 0x80, KVGP_LayerFlag_ADJUSTMENT_LAYER = 0x200
};
/* Layer flags that mark what an exported project cannot carry: anything of the layer, or its sound when heard. */
enum { KVGP_LayerFlag_NOT_EXPORTABLE = 0x400, KVGP_LayerFlag_AUDIO_NOT_EXPORTABLE = 0x40000 };
/* Keyframe interpolation and flags. */
enum { KVGP_Interp_NONE = 0, KVGP_Interp_LINEAR = 1, KVGP_Interp_BEZIER = 2, KVGP_Interp_HOLD = 3 };
enum { KVGP_InterpMask_LINEAR = 1, KVGP_InterpMask_BEZIER = 2, KVGP_InterpMask_HOLD = 4 };
enum { KVGP_KeyframeFlag_TEMPORAL_CONTINUOUS = 1, KVGP_KeyframeFlag_SPATIAL_CONTINUOUS = 4, KVGP_KeyframeFlag_SPATIAL_AUTOBEZIER = 8 };
/* Stream flags. */
enum { KVGP_StreamFlag_SPATIAL = 4 };
/* Layer streams by number, and mask streams. */
enum {
  KVGP_LayerStream_ANCHORPOINT = 0, KVGP_LayerStream_POSITION = 1, KVGP_LayerStream_SCALE = 2,
  KVGP_LayerStream_ROTATION = 3, KVGP_LayerStream_OPACITY = 4, KVGP_LayerStream_AUDIO = 5,
  KVGP_LayerStream_MARKER = 6, KVGP_LayerStream_TIME_REMAP = 7, KVGP_LayerStream_SOURCE_TEXT = 31,
  KVGP_MaskStream_OUTLINE = 400, KVGP_MaskStream_OPACITY = 401, KVGP_MaskStream_FEATHER = 402,
  KVGP_MaskStream_EXPANSION = 403
};
/* Marker string kinds. */
enum {
  KVGP_MarkerString_COMMENT = 1, KVGP_MarkerString_CHAPTER = 2, KVGP_MarkerString_URL = 3,
  KVGP_MarkerString_FRAME_TARGET = 4, KVGP_MarkerString_CUE_POINT_NAME = 5
};
/* Menus the plug-in inserts into, and insertion positions. */
enum { KVGP_Menu_IMPORT = 10, KVGP_Menu_EXPORT = 13 };
enum { KVGP_MenuPosition_SORTED = -2, KVGP_MenuPosition_TOP = -1 };

/* Host time: seconds = value / scale. A host frame duration is a host time. */
typedef struct {
  int32_t value;
  uint32_t scale;
} KVGP_Time;

/* A ratio {num / den}; the layer stretch is one. */
typedef struct {
  int32_t num;
  uint32_t den;
} KVGP_Ratio;

/* A colour, each channel 0..1. */
typedef struct {
  double alpha;
  double red;
  double green;
  double blue;
} KVGP_Color;

/* A frame rectangle in pixels. */
typedef struct {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} KVGP_Rect;

/* The temporal ease of one keyframe side; influence is 0..1. */
typedef struct {
  double speed;
  double influence;
} KVGP_KeyframeEase;

/* A layer's transfer mode. */
typedef struct {
  int32_t mode;          /* blend mode number */
  int32_t flags;         /* preserve-alpha and similar bits */
  int32_t track_matte;   /* 0 none, 1 alpha, 2 inverted alpha, 3 luma, 4 inverted luma */
} KVGP_TransferMode;

/* A sound format. */
typedef struct {
  double sample_rate;        /* samples per second; 0 when unknown */
  int32_t encoding;          /* 0 unsigned PCM, 1 signed PCM, 2 float */
  int32_t bytes_per_sample;
  int32_t num_channels;
  int32_t reserved;
} KVGP_SoundFormat;

/* How a footage item's alpha channel is read. */
#define KVGP_AlphaMode_IGNORE 0
#define KVGP_AlphaMode_STRAIGHT 1
#define KVGP_AlphaMode_PREMULTIPLIED 2
#define KVGP_AlphaMode_INVERTED 3 /* straight, with the alpha channel inverted */

/* How a footage item's frames are read. */
typedef struct {
  int32_t interlace_field_order; /* 0 progressive, 1 upper first, 2 lower first */
  int32_t alpha_mode;            /* KVGP_AlphaMode_* */
  KVGP_Ratio pixel_aspect_ratio;
  int32_t loops;
  KVGP_Boolean has_conform_rate;
  uint8_t reserved[3];
  double native_fps;             /* the rate the file carries */
  double conform_fps;            /* the rate the host plays it at */
  int32_t depth;
  int32_t motion_detect;
} KVGP_FootageInterp;

/* Which layer of a layered file a footage item reads. */
typedef struct {
  int32_t layer_id;
  int32_t layer_index;
  char name[256];          /* narrow layer name */
  int32_t layer_draw_style;
} KVGP_FootageLayerKey;

/* How a footage file is read as a still sequence. */
typedef struct {
  KVGP_Boolean all_in_folder;
  KVGP_Boolean force_alphabetical;
  uint8_t reserved[2];
  int32_t start_frame;
  int32_t end_frame;
} KVGP_FileSequenceImportOptions;

/* Interpretation styles for new footage. */
enum { KVGP_InterpretationStyle_NO_DIALOG_GUESS = 0, KVGP_InterpretationStyle_DIALOG_OK = 1, KVGP_InterpretationStyle_NO_DIALOG_NO_GUESS = 2 };

/* One entry of a collection. */
enum { KVGP_CollectionItemType_NONE = 0, KVGP_CollectionItemType_LAYER = 1, KVGP_CollectionItemType_MASK = 2, KVGP_CollectionItemType_EFFECT = 3, KVGP_CollectionItemType_STREAM = 4, KVGP_CollectionItemType_KEYFRAME = 5, KVGP_CollectionItemType_MASK_VERTEX = 6 };
typedef struct {
  int32_t type; /* KVGP_CollectionItemType_* */
  int32_t index; /* keyframe or vertex index, where it applies */
  union {
    KVGP_LayerH layer;
    KVGP_MaskH mask;
    KVGP_EffectH effect;
    KVGP_StreamH stream;
  } u;
} KVGP_CollectionItem;

/* One vertex of a mask outline with its tangents, in layer pixels. */
typedef struct {
  double x;
  double y;
  double tan_in_x;
  double tan_in_y;
  double tan_out_x;
  double tan_out_y;
} KVGP_MaskVertex;

/* A mask's modes. */
enum { KVGP_MaskMode_NONE = 0, KVGP_MaskMode_ADD = 1, KVGP_MaskMode_SUBTRACT = 2 };

/* The definition of one effect parameter. */
typedef struct {
  int32_t param_type; /* the host parameter type, 0..15 */
  int32_t flags;
  double min_value;
  double max_value;
  double default_value;
  char name[32];      /* narrow parameter name */
} KVGP_EffectParamDef;

/* The kind of value a stream holds, as GetStreamType answers it. */
enum {
  KVGP_StreamType_NO_DATA = 0,
  KVGP_StreamType_THREE_D_SPATIAL = 1,
  KVGP_StreamType_THREE_D = 2,
  KVGP_StreamType_TWO_D_SPATIAL = 3,
  KVGP_StreamType_TWO_D = 4,
  KVGP_StreamType_ONE_D = 5,
  KVGP_StreamType_COLOR = 6,
  KVGP_StreamType_ARB = 7,
  KVGP_StreamType_MARKER = 8,
  KVGP_StreamType_LAYER_ID = 9,
  KVGP_StreamType_MASK_ID = 10,
  KVGP_StreamType_MASK = 11,
  KVGP_StreamType_TEXT_DOCUMENT = 12
};

/* The value of a stream at one time: 32 bytes, read by the stream's kind. */
typedef union {
  double one_d;
  double two_d[2];
  double three_d[3];
  KVGP_Color color;
  KVGP_MarkerH marker;
  KVGP_MaskOutlineH mask;
  KVGP_TextDocumentH text_document;
  int32_t layer_id;
  int32_t mask_id;
  KVGP_DataHandle arb_handle;
  uint8_t bytes[32];
} KVGP_StreamVal;

/* A stream value together with the stream it belongs to. */
typedef struct {
  KVGP_StreamH stream;
  KVGP_StreamVal val;
} KVGP_StreamValue;

/* Stream properties answered together. */
typedef struct {
  int32_t flags;  /* KVGP_StreamFlag_* bits */
  int32_t reserved;
  double min_value;
  double max_value;
} KVGP_StreamProperties;

/* The basic suite: acquires and releases every other suite by name and
 * version. Each acquire that succeeds is matched by one release of the same
 * pair. */
typedef struct {
  /* Stores the suite table of (name, version) into *suiteP; an error when the host offers none. */
  KVGP_Err (*AcquireSuite)(const char* name, int32_t version, const void** suiteP);
  /* Releases one acquire of (name, version). */
  KVGP_Err (*ReleaseSuite)(const char* name, int32_t version);
} KVGP_BasicSuite;

/* The plug-in's entry point: (basic suite, major and minor interface version,
 * plug-in id, out global reference) -> 0 or an error code. */
typedef KVGP_Err (*KVGP_PluginEntryFunc)(const KVGP_BasicSuite* basic, int32_t majorVersion, int32_t minorVersion,
                                         KVGP_PluginID pluginID, KVGP_GlobalRefcon* globalRefconP);

/* Hooks the Register suite records. */
/* Called once when the host shuts the plug-in down. */
typedef KVGP_Err (*KVGP_DeathHook)(KVGP_GlobalRefcon global, KVGP_DeathRefcon refcon);
/* Called whenever the host rebuilds its menus; the plug-in enables its commands. */
typedef KVGP_Err (*KVGP_UpdateMenuHook)(KVGP_GlobalRefcon global, KVGP_UpdateMenuRefcon refcon, int32_t activeWindowType);
/* Called for a command; sets *handled to 1 when it acted on it. */
typedef KVGP_Err (*KVGP_CommandHook)(KVGP_GlobalRefcon global, KVGP_CommandRefcon refcon, KVGP_Command command,
                                     int32_t hookPriority, KVGP_Boolean alreadyHandled, KVGP_Boolean* handled);

#ifdef __cplusplus
}
#endif

#endif /* KVGP_TYPES_H */
