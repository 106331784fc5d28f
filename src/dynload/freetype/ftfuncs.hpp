/*
 * Declares a table of pointers to FreeType's functions, generated from one list macro. The list is
 * expanded here to declare and to count the pointers, and in the source file to bind and to clear
 * them, so a name added once reaches all four uses. addFreeTypeModule registers a start-up step
 * that puts the file names and the bind and clear functions into the FreeType record. Code that
 * calls an entry point must wait for a successful bind and reach the pointer through this
 * namespace. The pointers are plain shared variables, so binding or clearing must not overlap with
 * calls on other threads.
 */
#pragma once
// FreeType 2, bound at run time: one function pointer per entry point, null until bound. The
// pointers live in dynload::freetype so that they do not clash with FreeType's own
// declarations, whose prototypes give them their types.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_CACHE_H
#include FT_FONT_FORMATS_H
#include FT_GASP_H
#include FT_GLYPH_H
#include FT_GX_VALIDATE_H
#include FT_GZIP_H
#include FT_LCD_FILTER_H
#include FT_LIST_H
#include FT_LZW_H
#include FT_MODULE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OPENTYPE_VALIDATE_H
#include FT_OUTLINE_H
#include FT_PFR_H
#include FT_RENDER_H
#include FT_SFNT_NAMES_H
#include FT_SIZES_H
#include FT_STROKER_H
#include FT_SYNTHESIS_H
#include FT_TRIGONOMETRY_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H
#include FT_WINFONTS_H

#include "dynload/util/loader.hpp"

// Exported by older FreeType releases only; newer headers no longer declare them.
extern "C" {
// The list below contains this name, and decltype(&::name) needs a global prototype for every name
// in it. The prototype alone is enough: decltype does not evaluate its operand, so taking the type
// creates no link-time reference to the function. The parameter types must match those of the
// library, because the symbol is found by name alone and a mismatch would go unnoticed until the
// call. The first argument is a memory manager, where FT_Outline_New takes a library handle.
FT_Error FT_Outline_New_Internal(FT_Memory memory, FT_UInt numPoints, FT_Int numContours,
                                 FT_Outline* anoutline);
// Pass the same memory manager that was given to FT_Outline_New_Internal, since the outline's
// arrays are released through it. Where a FreeType header declares the function as well, this is a
// plain redeclaration and compiles as long as both signatures agree; functions with C linkage
// cannot be overloaded, so a different parameter list is a compile error. The C linkage also makes
// the pointer type derived from it that of a C function.
FT_Error FT_Outline_Done_Internal(FT_Memory memory, FT_Outline* outline);
}

// Every entry point, in binding order.
#define DYNLOAD_FREETYPE_PROCS(X)    \
    X(FT_Init_FreeType)              \
    X(FT_Done_FreeType)              \
    X(FT_New_Face)                   \
    X(FT_New_Memory_Face)            \
    X(FT_Open_Face)                  \
    X(FT_Attach_File)                \
    X(FT_Attach_Stream)              \
    X(FT_Done_Face)                  \
    X(FT_Select_Size)                \
    X(FT_Request_Size)               \
    X(FT_Set_Char_Size)              \
    X(FT_Set_Pixel_Sizes)            \
    X(FT_Load_Glyph)                 \
    X(FT_Load_Char)                  \
    X(FT_Set_Transform)              \
    X(FT_Render_Glyph)               \
    X(FT_Get_Kerning)                \
    X(FT_Get_Track_Kerning)          \
    X(FT_Get_Glyph_Name)             \
    X(FT_Get_Postscript_Name)        \
    X(FT_Select_Charmap)             \
    X(FT_Set_Charmap)                \
    X(FT_Get_Charmap_Index)          \
    X(FT_Get_Char_Index)             \
    X(FT_Get_First_Char)             \
    X(FT_Get_Next_Char)              \
    X(FT_Get_Name_Index)             \
    X(FT_MulDiv)                     \
    X(FT_MulFix)                     \
    X(FT_DivFix)                     \
    X(FT_RoundFix)                   \
    X(FT_CeilFix)                    \
    X(FT_FloorFix)                   \
    X(FT_Vector_Transform)           \
    X(FT_Library_Version)            \
    X(FT_Face_CheckTrueTypePatents)  \
    X(FT_Face_SetUnpatentedHinting)  \
    X(FT_List_Find)                  \
    X(FT_List_Add)                   \
    X(FT_List_Insert)                \
    X(FT_List_Remove)                \
    X(FT_List_Up)                    \
    X(FT_List_Iterate)               \
    X(FT_List_Finalize)              \
    X(FT_Outline_Decompose)          \
    X(FT_Outline_New)                \
    X(FT_Outline_New_Internal)       \
    X(FT_Outline_Done)               \
    X(FT_Outline_Done_Internal)      \
    X(FT_Outline_Check)              \
    X(FT_Outline_Get_CBox)           \
    X(FT_Outline_Translate)          \
    X(FT_Outline_Copy)               \
    X(FT_Outline_Transform)          \
    X(FT_Outline_Embolden)           \
    X(FT_Outline_Reverse)            \
    X(FT_Outline_Get_Bitmap)         \
    X(FT_Outline_Render)             \
    X(FT_Outline_Get_Orientation)    \
    X(FT_New_Size)                   \
    X(FT_Done_Size)                  \
    X(FT_Activate_Size)              \
    X(FT_Add_Module)                 \
    X(FT_Get_Module)                 \
    X(FT_Remove_Module)              \
    X(FT_New_Library)                \
    X(FT_Done_Library)               \
    X(FT_Set_Debug_Hook)             \
    X(FT_Add_Default_Modules)        \
    X(FT_Get_TrueType_Engine_Type)   \
    X(FT_Get_Renderer)               \
    X(FT_Set_Renderer)               \
    X(FT_Has_PS_Glyph_Names)         \
    X(FT_Get_PS_Font_Info)           \
    X(FT_Get_PS_Font_Private)        \
    X(FT_Get_Sfnt_Table)             \
    X(FT_Load_Sfnt_Table)            \
    X(FT_Sfnt_Table_Info)            \
    X(FT_Get_CMap_Language_ID)       \
    X(FT_Get_CMap_Format)            \
    X(FT_Get_BDF_Charset_ID)         \
    X(FT_Get_BDF_Property)           \
    X(FT_Stream_OpenGzip)            \
    X(FT_Stream_OpenLZW)             \
    X(FT_Get_WinFNT_Header)          \
    X(FT_Get_Glyph)                  \
    X(FT_Glyph_Copy)                 \
    X(FT_Glyph_Transform)            \
    X(FT_Glyph_Get_CBox)             \
    X(FT_Glyph_To_Bitmap)            \
    X(FT_Done_Glyph)                 \
    X(FT_Matrix_Multiply)            \
    X(FT_Matrix_Invert)              \
    X(FT_Bitmap_New)                 \
    X(FT_Bitmap_Copy)                \
    X(FT_Bitmap_Embolden)            \
    X(FT_Bitmap_Convert)             \
    X(FT_Bitmap_Done)                \
    X(FT_Outline_Get_BBox)           \
    X(FTC_Manager_New)               \
    X(FTC_Manager_Reset)             \
    X(FTC_Manager_Done)              \
    X(FTC_Manager_LookupFace)        \
    X(FTC_Manager_LookupSize)        \
    X(FTC_Node_Unref)                \
    X(FTC_Manager_RemoveFaceID)      \
    X(FTC_CMapCache_New)             \
    X(FTC_CMapCache_Lookup)          \
    X(FTC_ImageCache_New)            \
    X(FTC_ImageCache_Lookup)         \
    X(FTC_ImageCache_LookupScaler)   \
    X(FTC_SBitCache_New)             \
    X(FTC_SBitCache_Lookup)          \
    X(FTC_SBitCache_LookupScaler)    \
    X(FT_Get_Multi_Master)           \
    X(FT_Get_MM_Var)                 \
    X(FT_Set_MM_Design_Coordinates)  \
    X(FT_Set_Var_Design_Coordinates) \
    X(FT_Set_MM_Blend_Coordinates)   \
    X(FT_Set_Var_Blend_Coordinates)  \
    X(FT_Get_Sfnt_Name_Count)        \
    X(FT_Get_Sfnt_Name)              \
    X(FT_OpenType_Validate)          \
    X(FT_OpenType_Free)              \
    X(FT_TrueTypeGX_Validate)        \
    X(FT_TrueTypeGX_Free)            \
    X(FT_ClassicKern_Validate)       \
    X(FT_ClassicKern_Free)           \
    X(FT_Get_PFR_Metrics)            \
    X(FT_Get_PFR_Kerning)            \
    X(FT_Get_PFR_Advance)            \
    X(FT_Outline_GetInsideBorder)    \
    X(FT_Outline_GetOutsideBorder)   \
    X(FT_Stroker_New)                \
    X(FT_Stroker_Set)                \
    X(FT_Stroker_Rewind)             \
    X(FT_Stroker_ParseOutline)       \
    X(FT_Stroker_BeginSubPath)       \
    X(FT_Stroker_EndSubPath)         \
    X(FT_Stroker_LineTo)             \
    X(FT_Stroker_ConicTo)            \
    X(FT_Stroker_CubicTo)            \
    X(FT_Stroker_GetBorderCounts)    \
    X(FT_Stroker_ExportBorder)       \
    X(FT_Stroker_GetCounts)          \
    X(FT_Stroker_Export)             \
    X(FT_Stroker_Done)               \
    X(FT_Glyph_Stroke)               \
    X(FT_Glyph_StrokeBorder)         \
    X(FT_GlyphSlot_Own_Bitmap)       \
    X(FT_GlyphSlot_Embolden)         \
    X(FT_GlyphSlot_Oblique)          \
    X(FT_Get_X11_Font_Format)        \
    X(FT_Sin)                        \
    X(FT_Cos)                        \
    X(FT_Tan)                        \
    X(FT_Atan2)                      \
    X(FT_Angle_Diff)                 \
    X(FT_Vector_Unit)                \
    X(FT_Vector_Rotate)              \
    X(FT_Vector_Length)              \
    X(FT_Vector_Polarize)            \
    X(FT_Vector_From_Polar)          \
    X(FT_Library_SetLcdFilter)       \
    X(FT_Get_Gasp)

namespace qk {
// A forward declaration is enough because this header only takes Startup by reference; the source
// file includes the full class before it calls add. The namespace has to stay the same as that of
// the real class, otherwise this would introduce a second, unrelated type and addFreeTypeModule
// would not accept the real object.
class Startup;
}

namespace dynload::freetype {

// For FT_Done_Face this yields inline decltype(&::FT_Done_Face) FT_Done_Face = nullptr, a variable
// of type FT_Error (*)(FT_Face). The leading :: picks FreeType's global prototype rather than the
// pointer of the same name. inline gives the whole program one variable per name; with static,
// each source file would have its own copy and bindFreeType would fill only the copies in its own
// file. The null value is a constant initialiser, set before any start-up code runs, so it cannot
// overwrite an address bound later.
#define DYNLOAD_FREETYPE_DECLARE(name) inline decltype(&::name) name = nullptr;
// No semicolon follows because each expansion brings its own. A listed name without a prototype in
// the headers above stops the build here. From this point an unqualified name inside the namespace
// means the pointer, while the :: form still means FreeType's own function and calling it would
// require linking the library. The count below walks the same list with +1 per name, so a list of
// three would give 0 +1 +1 +1 = 3 at compile time.
DYNLOAD_FREETYPE_PROCS(DYNLOAD_FREETYPE_DECLARE)
#undef DYNLOAD_FREETYPE_DECLARE

// The number of entry points.
inline constexpr int procCount = 0
#define DYNLOAD_FREETYPE_COUNT(name) +1
    DYNLOAD_FREETYPE_PROCS(DYNLOAD_FREETYPE_COUNT);
#undef DYNLOAD_FREETYPE_COUNT

// The library's loader record; its names and binding are filled by the module's start-up.
inline GenericLoader FreeType;

// Binds every entry point in order; on a failure every pointer is null again.
void bindFreeType(SharedLib& lib);
// Sets every entry point back to null.
void clearFreeType() noexcept;

// Fills the loader record.
void addFreeTypeModule(qk::Startup& s);

}  // namespace dynload::freetype
