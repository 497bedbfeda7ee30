// Carries the content files in the program's read-only image. The module and
// the picture bank form one block with nothing between them, so picture n is
// always n * kPictureBytes past the end of the module; the assembler refuses
// to build if a file does not have the size the program relies on.
#include "assets/AssetBank.h"

#define POMELIRA_STRINGIFY_(x) #x
#define POMELIRA_STRINGIFY(x) POMELIRA_STRINGIFY_(x)
#define POMELIRA_SYMBOL(name) POMELIRA_STRINGIFY(__USER_LABEL_PREFIX__) #name

// PE assemblers know no section stack: there the block ends by returning to
// .text, where the compiler expects to be after top-level assembly.
#if defined(_WIN32)
#define POMELIRA_ENTER_READ_ONLY ".section .rdata,\"dr\"\n"
#define POMELIRA_LEAVE_READ_ONLY ".text\n"
#elif defined(__wasm__)
// WebAssembly objects name each data section and keep no section stack.
#define POMELIRA_ENTER_READ_ONLY ".section .rodata.pomelira,\"\",@\n"
#define POMELIRA_LEAVE_READ_ONLY ".text\n"
#else
#define POMELIRA_ENTER_READ_ONLY ".pushsection .rodata\n"
#define POMELIRA_LEAVE_READ_ONLY ".popsection\n"
#endif

#define POMELIRA_LABEL(name) ".globl " POMELIRA_SYMBOL(name) "\n" POMELIRA_SYMBOL(name) ":\n"
#ifdef __wasm__
// The WebAssembly assembler cannot subtract labels but needs every data
// label's size: there the expected size is declared, and the build checks
// the file sizes before it assembles (assets/CMakeLists.txt).
#define POMELIRA_EXPECT_SIZE(from, to, bytes) ".size " POMELIRA_SYMBOL(from) ", " POMELIRA_STRINGIFY(bytes) "\n"
#define POMELIRA_END_LABEL(name) POMELIRA_LABEL(name) ".size " POMELIRA_SYMBOL(name) ", 0\n"
#else
#define POMELIRA_END_LABEL(name) POMELIRA_LABEL(name)
#define POMELIRA_EXPECT_SIZE(from, to, bytes)                                            \
  ".if (" POMELIRA_SYMBOL(to) " - " POMELIRA_SYMBOL(from) ") - (" POMELIRA_STRINGIFY(bytes) ")\n" \
  ".error \"" #from " does not have the expected size\"\n.endif\n"
#endif

asm(POMELIRA_ENTER_READ_ONLY
    ".balign 64\n"
    POMELIRA_LABEL(pomeliraAssetBlock)
    ".incbin \"" POMELIRA_MODULE_PATH "\"\n"
    POMELIRA_LABEL(pomeliraPictureBank)
    ".incbin \"" POMELIRA_PICTURES_PATH "\"\n"
    POMELIRA_END_LABEL(pomeliraAssetBlockEnd)
    POMELIRA_EXPECT_SIZE(pomeliraAssetBlock, pomeliraPictureBank, POMELIRA_MODULE_BYTES)
    POMELIRA_EXPECT_SIZE(pomeliraPictureBank, pomeliraAssetBlockEnd, 1600000)
    ".balign 16\n"
    POMELIRA_LABEL(MainPalette)
    ".incbin \"" POMELIRA_MAIN_PALETTE_PATH "\"\n"
    POMELIRA_LABEL(LogoPalette)
    ".incbin \"" POMELIRA_LOGO_PALETTE_PATH "\"\n"
    POMELIRA_LABEL(BlackPalette)
    ".zero 768\n"
    POMELIRA_LABEL(InitialHardwarePalette)
    ".zero 1024\n"
    POMELIRA_END_LABEL(pomeliraPalettesEnd)
    POMELIRA_EXPECT_SIZE(MainPalette, LogoPalette, 768)
    POMELIRA_EXPECT_SIZE(LogoPalette, BlackPalette, 768)
    POMELIRA_EXPECT_SIZE(BlackPalette, InitialHardwarePalette, 768)
    POMELIRA_EXPECT_SIZE(InitialHardwarePalette, pomeliraPalettesEnd, 1024)
    POMELIRA_LEAVE_READ_ONLY);

extern "C" const std::uint8_t pomeliraAssetBlock[];
extern "C" const std::uint8_t pomeliraPictureBank[];

const std::uint8_t* const MusicModule = pomeliraAssetBlock;
const std::size_t MusicModuleSize = POMELIRA_MODULE_BYTES;
const std::uint8_t* const PictureBank = pomeliraPictureBank;
