/*
 * Turns a resource name into text or JSON from the current engine's asset folder. LoadJson builds
 * on LoadText, and both hand bad names, absent files and bad JSON back as a failed Result. The
 * file name of the asset being built is kept per thread by a scope object, so nested loads restore
 * it in order.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace torvan {
namespace {

// Compares whole path parts, so "a..b/c" passes while "a/../c" is refused.
bool SafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    std::filesystem::path p{std::string(name)};
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

thread_local std::string t_loading;

}  // namespace

// Looks for a dot only from the last slash on: "v1.2/Drop" becomes "v1.2/Drop.json", while
// "Drop.txt" stays as it is.
std::string Resources::FileOf(std::string_view name) {
    std::string file(name);
    if (file.find('.', file.rfind('/') == std::string::npos ? 0 : file.rfind('/')) == std::string::npos) file += ".json";
    return file;
}

const std::string& Resources::Loading() { return t_loading; }

// Keeps the outer name in previous, so an asset that loads another while being built gets its own
// name back.
Resources::LoadingScope::LoadingScope(std::string file) : previous(std::move(t_loading)) { t_loading = std::move(file); }
Resources::LoadingScope::~LoadingScope() { t_loading = std::move(previous); }

Result<std::string> Resources::LoadText(std::string_view name) {
    Engine* engine = Engine::Current();
    if (!engine) return Result<std::string>::Fail("no engine to load resources from");
    if (!SafeName(name)) return Result<std::string>::Fail("Resource name '" + std::string(name) + "' is not allowed");
    // The first regular file wins: with both present, Drop.json hides Drop.txt.
    for (const char* ext : {"", ".json", ".txt"}) {
        const std::string path = engine->AssetPath(std::string(name) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) return Result<std::string>::Fail("Resource '" + std::string(name) + "' (" + path + ") cannot be read");
        std::ostringstream text;
        text << in.rdbuf();
        return Result<std::string>::Ok(text.str());
    }
    return Result<std::string>::Fail("Resource '" + std::string(name) + "' (" + FileOf(name) + ") was not found in " + engine->AssetPath(""));
}

Result<nlohmann::json> Resources::LoadJson(std::string_view name) {
    auto text = LoadText(name);
    if (!text) return Result<nlohmann::json>::Fail(text.error());
    // With exceptions turned off, bad JSON comes back as a discarded value.
    auto parsed = nlohmann::json::parse(text.value(), nullptr, false);
    if (parsed.is_discarded())
        return Result<nlohmann::json>::Fail("Resource '" + std::string(name) + "' (" + FileOf(name) + ") is not valid JSON");
    return Result<nlohmann::json>::Ok(std::move(parsed));
}

void Resources::UnloadAll() {
    if (Engine* engine = Engine::Current()) engine->assets().clear();
}

}  // namespace torvan
