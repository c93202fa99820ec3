// Language files, as the chosen language and as the default one, in the Windows-1251 code page.
#include "FuzzSupport.h"

#include "core/util/file/File.h"
#include "gui/LanguageResources.h"
#include "support/SourceTree.h"

#include <filesystem>

namespace {

// Shared by the write and the default-language load, so both name the same file.
constexpr const char* kFileName = "russian1251.xml";

void CopyShippedLanguages()
{
    std::filesystem::path shipped = std::filesystem::path(ProjectSourceFolder()) / "data" / "language";
    std::filesystem::path target = std::filesystem::path(FuzzFolder()) / "data" / "language";
    std::filesystem::create_directories(target);
    std::filesystem::copy(shipped, target, std::filesystem::copy_options::overwrite_existing);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartHeadlessEngine();
    // The initialiser runs for the first input only and creates the language folder before the
    // resources are first requested. The same resources object then serves all later inputs.
    static LanguageResources* resources = [] {
        CopyShippedLanguages();
        return LanguageResources::Instance();
    }();
    // The file must be written before both loads, since its content changes with each input while
    // its path stays the same.
    WriteFuzzFile(std::string("data/language/") + kFileName, data, size);
    resources->Load("russian");
    resources->GetText("a");
    resources->Translate("$a$ b");
    resources->LoadDefaultLanguage(kFileName);
    return 0;
}
