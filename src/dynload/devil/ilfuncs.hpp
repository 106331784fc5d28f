#pragma once
// DevIL, bound at run time: one function pointer per entry point, null until bound. The
// pointers live in dynload::devil so that they do not clash with DevIL's own declarations,
// whose prototypes give them their types.
#include <IL/il.h>

#include "dynload/util/loader.hpp"

// Every entry point, in binding order.
#define DYNLOAD_DEVIL_PROCS(X) \
    X(ilActiveImage)           \
    X(ilActiveLayer)           \
    X(ilActiveMipmap)          \
    X(ilApplyPal)              \
    X(ilApplyProfile)          \
    X(ilBindImage)             \
    X(ilBlit)                  \
    X(ilClearColour)           \
    X(ilClearImage)            \
    X(ilCloneCurImage)         \
    X(ilCompressFunc)          \
    X(ilConvertImage)          \
    X(ilConvertPal)            \
    X(ilCopyImage)             \
    X(ilCopyPixels)            \
    X(ilCreateSubImage)        \
    X(ilDefaultImage)          \
    X(ilDeleteImage)           \
    X(ilDeleteImages)          \
    X(ilDisable)               \
    X(ilEnable)                \
    X(ilFormatFunc)            \
    X(ilGenImages)             \
    X(ilGenImage)              \
    X(ilGetAlpha)              \
    X(ilGetBoolean)            \
    X(ilGetBooleanv)           \
    X(ilGetData)               \
    X(ilGetDXTCData)           \
    X(ilGetError)              \
    X(ilGetInteger)            \
    X(ilGetIntegerv)           \
    X(ilGetLumpPos)            \
    X(ilGetPalette)            \
    X(ilGetString)             \
    X(ilHint)                  \
    X(ilInit)                  \
    X(ilIsDisabled)            \
    X(ilIsEnabled)             \
    X(ilDetermineTypeF)        \
    X(ilIsImage)               \
    X(ilIsValid)               \
    X(ilIsValidF)              \
    X(ilIsValidL)              \
    X(ilKeyColour)             \
    X(ilLoad)                  \
    X(ilLoadF)                 \
    X(ilLoadImage)             \
    X(ilLoadL)                 \
    X(ilLoadPal)               \
    X(ilModAlpha)              \
    X(ilOriginFunc)            \
    X(ilOverlayImage)          \
    X(ilPopAttrib)             \
    X(ilPushAttrib)            \
    X(ilRegisterFormat)        \
    X(ilRegisterLoad)          \
    X(ilRegisterMipNum)        \
    X(ilRegisterNumImages)     \
    X(ilRegisterOrigin)        \
    X(ilRegisterPal)           \
    X(ilRegisterSave)          \
    X(ilRegisterType)          \
    X(ilRemoveLoad)            \
    X(ilRemoveSave)            \
    X(ilResetRead)             \
    X(ilResetWrite)            \
    X(ilSave)                  \
    X(ilSaveF)                 \
    X(ilSaveImage)             \
    X(ilSaveL)                 \
    X(ilSavePal)               \
    X(ilSetAlpha)              \
    X(ilSetData)               \
    X(ilSetDuration)           \
    X(ilSetInteger)            \
    X(ilSetMemory)             \
    X(ilSetPixels)             \
    X(ilSetRead)               \
    X(ilSetString)             \
    X(ilSetWrite)              \
    X(ilShutDown)              \
    X(ilTexImage)              \
    X(ilTypeFromExt)           \
    X(ilTypeFunc)              \
    X(ilLoadData)              \
    X(ilLoadDataF)             \
    X(ilLoadDataL)             \
    X(ilSaveData)

namespace qk {
class Startup;
}

namespace dynload::devil {

#define DYNLOAD_DEVIL_DECLARE(name) inline decltype(&::name) name = nullptr;
DYNLOAD_DEVIL_PROCS(DYNLOAD_DEVIL_DECLARE)
#undef DYNLOAD_DEVIL_DECLARE

// The number of entry points.
inline constexpr int procCount = 0
#define DYNLOAD_DEVIL_COUNT(name) +1
    DYNLOAD_DEVIL_PROCS(DYNLOAD_DEVIL_COUNT);
#undef DYNLOAD_DEVIL_COUNT

// The library's loader record; its names and binding are filled by the module's start-up.
inline GenericLoader DevIL;

// Binds every entry point in order; on a failure every pointer is null again.
void bindDevIL(SharedLib& lib);
// Sets every entry point back to null.
void clearDevIL() noexcept;

// Fills the loader record.
void addDevILModule(qk::Startup& s);

}  // namespace dynload::devil
