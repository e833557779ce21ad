/*
 * Finds, loads and keeps the assets under the Resources folder. A lookup turns a resource path
 * into candidate files by extension, gets each one through the engine's cache and lets the request
 * pick the object it wants; when nothing suits, the next candidate is tried. The cache marks an
 * entry as loading before it imports the file, because reading one asset can load others and so
 * lead back to the same file. Importers are shared by the whole process, while file lists, entries
 * and paths belong to one engine's module. Between the prefetch calls, JSON files may arrive
 * already parsed.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/JsonPrefetch.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

const TypeRegistration<TextAsset> kTextAssetType{"TextAsset"};
const TypeRegistration<DataAsset> kDataAssetType{"DataAsset"};

const char* const kTextExtensions[] = {".txt",  ".json", ".csv",  ".xml", ".bytes",
                                       ".html", ".htm",  ".yaml", ".yml", ".md"};

// A function-local static is built on first use, so importers can register from static
// initialisers in other source files whatever order those run in.
std::vector<AssetImporter>& Importers() {
    static std::vector<AssetImporter> importers;
    return importers;
}

// Searches backwards so that the latest registration of an extension wins. The pointer goes into
// the vector and holds only until another importer is registered.
const AssetImporter* ImporterFor(const std::string& extension) {
    const auto& all = Importers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (std::find(it->extensions.begin(), it->extensions.end(), extension) != it->extensions.end())
            return &*it;
    return nullptr;
}

bool IsTextExtension(const std::string& extension) {
    return std::find(std::begin(kTextExtensions), std::end(kTextExtensions), extension) !=
           std::end(kTextExtensions);
}

// The extensions that a load can use, in the order they are tried.
std::vector<std::string> ExtensionsFor(bool asText) {
    std::vector<std::string> out;
    if (asText) {
        out.assign(std::begin(kTextExtensions), std::end(kTextExtensions));
        return out;
    }
    // JSON comes first, and BeginPrefetch relies on that when it looks only at the front
    // candidate. With one importer for ".wav" the order is .json, .wav, .txt, .csv and so on; the
    // text list's own .json is dropped as a duplicate.
    out.push_back(".json");
    for (const AssetImporter& importer : Importers())
        for (const std::string& ext : importer.extensions)
            if (std::find(out.begin(), out.end(), ext) == out.end()) out.push_back(ext);
    for (const char* ext : kTextExtensions)
        if (std::find(out.begin(), out.end(), ext) == out.end()) out.push_back(ext);
    return out;
}

// The cache's key of a file, read as text or as an asset.
std::string EntryKey(const std::filesystem::path& file, bool asText) {
    // The suffix keeps two entries apart for one file, since a .json file can be loaded both as a
    // template and as plain text.
    return file.string() + (asText ? "|text" : "");
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips slashes at the ends only: "/Sounds/Effects/" becomes "Sounds/Effects", and "/" becomes
// empty.
std::string Normalise(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    // An empty file makes this insertion set the stream's fail bit, but str() still returns an
    // empty text, so the file counts as read.
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The run's loaded assets, by file (and by whether the file was read as text).
class ResourceCache final : public EngineModule {
public:
    explicit ResourceCache(Engine& engine) : _root(engine.settings().assetsDir / "Resources") {}

    const std::filesystem::path& root() const { return _root; }
    Object* Get(const std::filesystem::path& file, bool asText);
    void BeginPrefetch(const std::vector<std::string>& paths);
    void EndPrefetch();
    const std::vector<std::filesystem::path>& Candidates(const std::string& path, bool asText);
    std::string PathOf(const Object* asset) const {
        auto it = _paths.find(asset);
        // The map is keyed by address, which a new object may reuse after the old one is
        // destroyed. Comparing the stored reference keeps such an object from getting the old
        // one's path.
        if (it != _paths.end() && it->second.first.get() == asset) return it->second.second;
        // A component picked from a template's root is known by its template.
        if (auto* c = dynamic_cast<const Component*>(asset); c && c->gameObject() != asset)
            return PathOf(c->gameObject());
        return {};
    }

private:
    enum class State { Loading, Loaded, Failed };
    struct Entry {
        State state = State::Loading;
        // Null for a template, whose root the engine owns; `object` is set in both cases.
        std::unique_ptr<Object> owned;
        Ref<Object> object;
    };

    std::unique_ptr<Object> Import(const std::filesystem::path& file, const std::string& label, bool asText,
                                   Object*& templateRoot);
    std::string ResourcePath(const std::filesystem::path& file) const {
        std::filesystem::path rel = file.lexically_relative(_root);
        // Removes just the last extension, so "Sounds/Jump.v2.wav" gives "Sounds/Jump.v2", which
        // is the path that finds the file again.
        rel.replace_extension();
        return rel.generic_string();
    }

    std::filesystem::path _root;
    std::unordered_map<std::string, Entry> _entries;
    std::unordered_map<const Object*, std::pair<Ref<Object>, std::string>> _paths;
    std::unordered_map<std::string, std::vector<std::filesystem::path>> _candidates;
    // The files under the root when first asked (relative, generic form): one walk of the folder instead of
    // a look at the disk per extension and path.
    std::unordered_set<std::string> _files;
    bool _filesListed = false;
    std::unique_ptr<JsonPrefetch> _prefetch;
    int _prefetchDepth = 0;
};

void ResourceCache::BeginPrefetch(const std::vector<std::string>& paths) {
    // A nested call only raises the depth; its paths are not added to the running prefetch.
    if (_prefetchDepth++ > 0) return;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which also means no prefetch.
    // The depth stays raised, so EndPrefetch must still be called.
    if (cores < 2) return;
    std::vector<std::filesystem::path> files;
    std::unordered_set<std::string> seen;
    for (const std::string& path : paths) {
        const std::vector<std::filesystem::path>& candidates = Candidates(Normalise(path), false);
        if (candidates.empty() || Lower(candidates.front().extension().string()) != ".json") continue;
        const std::filesystem::path& file = candidates.front();
        // Skips files that already have a cache entry, even a failed one, and files named twice,
        // since each parsed result can be taken once.
        if (_entries.contains(EntryKey(file, false)) || !seen.insert(file.string()).second) continue;
        files.push_back(file);
    }
    if (files.size() < 2) return;
    // Leaves one core to the calling thread: 2 cores give 1 worker, 4 give 3, and 8 give the
    // maximum of 4.
    _prefetch = std::make_unique<JsonPrefetch>(std::move(files), std::min(cores - 1, 4u));
}

void ResourceCache::EndPrefetch() {
    // The depth check makes a surplus call harmless. Resetting the prefetch joins its workers, so
    // this can block until the files they are on are parsed.
    if (_prefetchDepth > 0 && --_prefetchDepth == 0) _prefetch.reset();
}

Object* ResourceCache::Get(const std::filesystem::path& file, bool asText) {
    const std::string key = EntryKey(file, asText);
    auto found = _entries.find(key);
    if (found != _entries.end()) {
        Entry& e = found->second;
        // An entry still loading means this call comes from inside that file's own import, as when
        // A refers to B and B refers back to A.
        if (e.state == State::Loading) {
            Log::Error("Resources/{}: refers to itself through its asset references",
                       file.lexically_relative(_root).generic_string());
            return nullptr;
        }
        if (e.state == State::Failed) return nullptr;
        if (Object* o = e.object.get()) return o;
        _entries.erase(found);  // a destroyed template: load it again
    }
    _entries[key];  // marks it as loading, for reference cycles
    const std::string label = "Resources/" + file.lexically_relative(_root).generic_string();
    Object* templateRoot = nullptr;
    std::unique_ptr<Object> owned = Import(file, label, asText, templateRoot);
    Entry& e = _entries[key];
    Object* object = owned ? owned.get() : templateRoot;
    // The failure stays in the cache, so later loads return null without reading the file or
    // logging again.
    if (!object) {
        e.state = State::Failed;
        return nullptr;
    }
    if (owned) owned->SetName(file.stem().string());
    e.state = State::Loaded;
    // Moving the pointer leaves the asset where it is, so `object` stays valid for the lines
    // below.
    e.owned = std::move(owned);
    e.object = object;
    _paths[object] = {Ref<Object>(object), ResourcePath(file)};
    return object;
}

// Hands back its result in one of two ways: an asset for the cache to own, or null with
// `templateRoot` set for a template. Null in both means the import failed.
std::unique_ptr<Object> ResourceCache::Import(const std::filesystem::path& file, const std::string& label,
                                              bool asText, Object*& templateRoot) {
    const std::string extension = Lower(file.extension().string());
    if (asText) {
        std::string text;
        if (!ReadText(file, text)) {
            Log::Error("{}: can't be read", label);
            return nullptr;
        }
        return std::make_unique<TextAsset>(std::move(text));
    }
    if (extension == ".json") {
        JsonPrefetch::Parsed parsed;
        // Take refuses a file that was not prefetched or was taken before, for instance when a
        // destroyed template is loaded again. The file is then read and parsed here in the same
        // way.
        if (!_prefetch || !_prefetch->Take(file, parsed)) {
            parsed.read = ReadText(file, parsed.text);
            if (parsed.read) parsed.doc = Json::parse(parsed.text, nullptr, false);
        }
        if (!parsed.read) {
            Log::Error("{}: can't be read", label);
            return nullptr;
        }
        std::string& text = parsed.text;
        Json& doc = parsed.doc;
        if (doc.is_discarded()) {
            // Loaded as text it would be fine; as a template or data asset it is broken.
            Log::Error("{}: invalid JSON", label);
            return nullptr;
        }
        const bool isTemplate = doc.is_object() && doc.contains("object");
        const bool isData = doc.is_object() && doc.contains("type");
        // Valid JSON of another shape, such as an array or an object with neither member, is kept
        // as its raw text.
        if (!isTemplate && !isData) return std::make_unique<TextAsset>(std::move(text));
        // Tested before the data asset form, so a document with both "object" and "type" is a
        // template.
        if (isTemplate) {
            templateRoot = SceneFiles::TemplateFromJson(doc, label, file.stem().string());
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "type" && it.key() != "fields") {
                Log::Error("{}: unknown member '{}' (a data asset is {{\"type\": ..., \"fields\": {{...}}}})",
                           label, it.key());
                return nullptr;
            }
        }
        // get<std::string>() would throw on a number or null, so the kind is checked first.
        const std::string type = doc["type"].is_string() ? doc["type"].get<std::string>() : std::string();
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        if (!info || !info->create) {
            Log::Error("{}: unknown data asset type '{}'", label, type);
            return nullptr;
        }
        std::unique_ptr<Object> asset = info->create();
        if (doc.contains("fields")) {
            AssetRefResolver assets;
            // Unknown field names are errors here, so a misspelt field fails the whole asset
            // instead of leaving a default unnoticed. Asset references among the fields are loaded
            // during Read, which can re-enter Get for other files.
            JsonFieldReader reader(doc["fields"], &assets, true);
            if (!reader.Read(*asset)) {
                Log::Error("{}: asset '{}' ({}), {}", label, file.stem().string(), type, reader.error());
                return nullptr;
            }
        }
        return asset;
    }
    // Comes before the text check, so an importer registered for ".csv" takes those files over.
    // One registered for ".json" is not reached, because the branch above always returns.
    if (const AssetImporter* importer = ImporterFor(extension)) {
        std::string error;
        std::unique_ptr<Object> asset = importer->import(file, error);
        if (!asset) Log::Error("{}: {}", label, error.empty() ? std::string("can't be imported") : error);
        return asset;
    }
    if (IsTextExtension(extension)) {
        std::string text;
        if (ReadText(file, text)) return std::make_unique<TextAsset>(std::move(text));
        Log::Error("{}: can't be read", label);
    }
    return nullptr;
}

const std::vector<std::filesystem::path>& ResourceCache::Candidates(const std::string& path, bool asText) {
    const std::string key = path + (asText ? "|text" : "");
    auto it = _candidates.find(key);
    if (it != _candidates.end()) return it->second;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!_filesListed) {
        // Set before the walk, so a missing or unreadable folder is not walked again; lookups then
        // use the disk check per extension below.
        _filesListed = true;
        for (auto entry = std::filesystem::recursive_directory_iterator(_root, ec);
             !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec))
            if (entry->is_regular_file(ec))
                _files.insert(entry->path().lexically_relative(_root).generic_string());
    }
    const std::vector<std::string> extensions = ExtensionsFor(asText);
    // The extension is appended as text rather than replaced, so "Jump.v2" looks for
    // "Jump.v2.json" and not "Jump.json". Results keep the order of the extensions.
    for (const std::string& ext : extensions)
        if (_files.contains(path + ext)) files.push_back(_root / (path + ext));
    // A file written since the folder was listed.
    if (files.empty())
        for (const std::string& ext : extensions) {
            std::filesystem::path file = _root / (path + ext);
            if (std::filesystem::is_regular_file(file, ec)) files.push_back(file);
        }
    // Callers hold this reference while nested loads add more paths. That works because
    // unordered_map keeps its elements in place when it grows, and entries here are not erased.
    // Empty lists are stored as well.
    return _candidates.emplace(key, std::move(files)).first->second;
}

ResourceCache& Cache() {
    return Engine::Current().Module<ResourceCache>();
}

}  // namespace

Object* Resources::Find(std::string_view path, const Request& request) {
    ResourceCache& cache = Cache();
    const std::string normalised = Normalise(path);
    if (normalised.empty()) return nullptr;
    // If both Jump.json and Jump.wav exist, a load of the clip type first imports the JSON file,
    // gets null from the pick and goes on to the .wav file. The JSON asset stays cached.
    for (const std::filesystem::path& file : cache.Candidates(normalised, request.asText)) {
        if (Object* asset = cache.Get(file, request.asText))
            if (Object* picked = request.pick(asset)) return picked;
    }
    return nullptr;
}

std::vector<Object*> Resources::FindAll(std::string_view folder, const Request& request) {
    ResourceCache& cache = Cache();
    // Leading slashes must be gone before the join, since appending an absolute path would replace
    // the root. An empty folder name searches the whole root.
    const std::filesystem::path dir = cache.root() / Normalise(folder);
    std::vector<Object*> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    const std::vector<std::string> extensions = ExtensionsFor(request.asText);
    std::vector<std::filesystem::path> files;
    // Walks the disk on each call instead of using the cache's file list, so files written during
    // the run are included.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = Lower(it->path().extension().string());
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(it->path());
    }
    // Directory iteration has no specified order; sorting the generic form makes the result
    // repeatable.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.generic_string() < b.generic_string(); });
    // An extension does not tell the asset's type, so each listed file is loaded, and those the
    // request does not pick remain in the cache.
    for (const auto& file : files)
        if (Object* asset = cache.Get(file, request.asText))
            if (Object* picked = request.pick(asset)) out.push_back(picked);
    return out;
}

Object* Resources::LoadFor(std::string_view path, const RefField& field) {
    Request request;
    request.asText = field.TargetType() == typeid(TextAsset);
    // Capturing the field by reference is sound because Find calls the pick before it returns. For
    // a template, the first component in order that the field accepts is chosen.
    request.pick = [&field](Object* asset) -> Object* {
        if (field.WantsGameObject()) return dynamic_cast<GameObject*>(asset);
        if (field.Accepts(asset)) return asset;
        if (auto* go = dynamic_cast<GameObject*>(asset))
            for (const auto& c : go->components())
                if (field.Accepts(c.get())) return c.get();
        return nullptr;
    };
    return Find(path, request);
}

void Resources::BeginPrefetch(const std::vector<std::string>& paths) {
    Cache().BeginPrefetch(paths);
}

void Resources::EndPrefetch() {
    Cache().EndPrefetch();
}

std::string Resources::PathOf(const Object* asset) {
    if (!asset) return {};
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return {};
    // An engine that has no cache yet gives an empty path.
    ResourceCache* cache = engine->FindModule<ResourceCache>();
    return cache ? cache->PathOf(asset) : std::string();
}

std::filesystem::path Resources::Root() {
    return Cache().root();
}

void Resources::RegisterImporter(AssetImporter importer) {
    // Import looks extensions up in lower case and compares them exactly, so ".WAV" would not
    // match unless lowered here. Paths already looked up keep their stored candidates, so register
    // before the first load.
    for (std::string& ext : importer.extensions) ext = Lower(ext);
    Importers().push_back(std::move(importer));
}

}  // namespace engine
