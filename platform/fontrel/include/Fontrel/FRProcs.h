#pragma once
// The font engine's procedure types, reached through the interface broker by
// (interface, method, procedure) name. Every procedure but the two of
// "FRBaseInterface" answers a broker error handle, null on success.
//
// Counting rules: a font set from "NewProc" and a family list from "NewList"
// carry one count owned by the caller; families and fonts from "GetNthFamily"
// and "GetNthFont" are borrowed (take a count with "AddRef" to keep one); a
// font name atom from "GetFontName" is owned by the caller.
#include <stdint.h>

#include "KNB/KNBProcs.h"

extern "C" {

typedef struct FROpaqueFontSet* FRFontSet;
typedef struct FROpaqueFamilyList* FRFamilyList;
typedef struct FROpaqueFamily* FRFamily;
typedef struct FROpaqueFont* FRFont;

// "FRBaseInterface": counts of every engine object.
/// Takes a count; non-zero while the object is alive, 0 (taking nothing) otherwise.
typedef int32_t (*FRBaseAddRefProcType)(void* object);
typedef void (*FRBaseReleaseProcType)(void* object);

// "FRFontSetInterface"
/// The system font set (counted), or null when there is none; flags 1 = system set.
typedef KNBError (*FRFontSetNewProcType)(FRFontSet* out, int32_t flags);
/// The set's change stamp, which moves on whenever fonts come or go.
typedef KNBError (*FRFontSetSyncProcType)(FRFontSet set, uint32_t* outStamp, int32_t flags);

// "FRFamilyListInterface"
/// A list of the set's families (counted).
typedef KNBError (*FRFamilyListNewListProcType)(FRFontSet set, int32_t flags, FRFamilyList* out);
typedef KNBError (*FRFamilyListGetNumFamsProcType)(FRFamilyList list, int32_t* outCount);
/// The family at an index (borrowed), null outside the list.
typedef KNBError (*FRFamilyListGetNthFamilyProcType)(FRFamilyList list, int32_t index, FRFamily* out);

// "FRFamilyInterface"
typedef KNBError (*FRFamilyGetNumFontsProcType)(FRFamily family, int32_t* outCount);
/// The font at an index (borrowed), null outside the family.
typedef KNBError (*FRFamilyGetNthFontProcType)(FRFamily family, int32_t index, FRFont* out);

// "FRFontDictInterface"
/// UTF-16 name into a buffer: in the capacity in units, out the length of the name
/// (which may exceed the capacity; at most the capacity units are written). No terminator.
typedef KNBError (*FRFontDictGetNameProcType)(FRFont font, char16_t* buffer, int32_t* inCapacityOutLength,
                                             int32_t flags);
/// The font's name as an 8-bit atom (owned by the caller).
typedef KNBError (*FRFontDictGetFontNameProcType)(FRFont font, KNBStringAtom* out);
/// Non-zero when the font has outlines.
typedef KNBError (*FRFontDictHasOutlinesProcType)(FRFont font, uint32_t* out);

}  // extern "C"
