/*
 * Moves the registered fields of objects between C++ and JSON. The reader is a visitor over one
 * JSON object: Begin opens the root frame, the object's field visit then calls a Field overload
 * per field, and End checks for leftover keys and closes. The first problem stops further reading
 * and is kept with its path. References go through a resolver, here one that loads assets. The
 * writer makes the reverse trip by building a JSON tree on a stack, while the simple record writer
 * appends text straight to a string.
 */
#include "engine/assets/JsonFields.h"

#include <filesystem>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"

namespace engine {

namespace {

// Words that complete "expected ..., got ...", which is why they carry their article. Signed and
// unsigned integers read the same to whoever edits the file.
const char* KindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

std::string Expected(const char* what, const Json& got) {
    return fmt::format("expected {}, got {}", what, KindName(got));
}

// Reads an array of exactly `n` numbers.
bool Numbers(const Json& v, size_t n, float* out) {
    // The size is checked before anything is written, so callers can try one length and then
    // another on the same buffer. A non-number further on can leave `out` partly filled, so use it
    // only after true.
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

// Whether some file of the resource folder carries this path (any extension): a file that exists but
// did not load is a broken asset, not a missing one.
bool AssetFileExists(const std::string& path) {
    // The path carries no extension, so the folder is listed and stems are compared: "ui/icon"
    // matches both "icon.json" and "icon.txt" in "ui".
    const std::filesystem::path file = Resources::Root() / path;
    std::error_code ec;
    // With the error code a missing folder gives an empty listing and the answer false instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
        if (entry.path().stem() == file.filename()) return true;
    return false;
}

}  // namespace

// `value` must be an object with a "ref" or an "asset" key holding a string, which the reader
// checks before calling. On false `error` holds the text to report.
bool AssetRefResolver::Resolve(const Json& value, RefField& field, std::string& error) {
    if (value.contains("ref")) {
        error = "a reference to an object needs an object tree (only {\"asset\": path} here)";
        return false;
    }
    const Json& path = value.at("asset");
    Object* asset = Resources::LoadFor(path.get<std::string>(), field);
    if (!asset) {
        // Both failures give a null asset, so the disk is consulted only now to tell a broken file
        // from a wrong path.
        error = AssetFileExists(path.get<std::string>())
                    ? fmt::format("the asset '{}' couldn't be loaded", path.get<std::string>())
                    : fmt::format("missing asset '{}'", path.get<std::string>());
        return false;
    }
    // The field itself refuses an object of another class, since this code sees it only through
    // the untyped RefField.
    if (!field.Set(asset)) {
        error = fmt::format("the asset '{}' is not of the field's type", path.get<std::string>());
        return false;
    }
    return true;
}

// ---- Reader -------------------------------------------------------------------------------------

JsonFieldReader::JsonFieldReader(const Json& object, JsonRefResolver* resolver, bool rejectUnknown)
    : _root(object), _resolver(resolver), _rejectUnknown(rejectUnknown) {}

std::string JsonFieldReader::error() const {
    if (_problemPath.empty()) return _problem;
    return fmt::format("field '{}': {}", _problemPath, _problem);
}

// Clears what an earlier read left, so a reader can run again. On false no frame is open and the
// problem has no path, because it concerns the root itself.
bool JsonFieldReader::Begin() {
    _problem.clear();
    _problemPath.clear();
    _frames.clear();
    _path.clear();
    if (!_root.is_object()) {
        _problem = Expected("an object of fields", _root);
        return false;
    }
    _frames.push_back({&_root, {}});
    return true;
}

// Call after the field visit: unknown keys can be told only once the visit has marked the ones it
// asked for. After an earlier problem the check is skipped, as the visit stopped taking fields and
// the rest would look unknown.
bool JsonFieldReader::End() {
    if (ok()) CheckUnknown(_frames.back());
    _frames.clear();
    return ok();
}

bool JsonFieldReader::CheckUnknown(const Frame& frame) {
    if (!_rejectUnknown) return true;
    for (auto it = frame.object->begin(); it != frame.object->end(); ++it) {
        bool known = false;
        // A linear search through the names Take has recorded for this one object; nested objects
        // have frames of their own.
        for (const std::string& s : frame.seen) known = known || s == it.key();
        if (!known) {
            Fail(it.key(), "unknown field");
            return false;
        }
    }
    return true;
}

// Later problems are dropped, so the first one, usually the cause of the others, is the one
// reported.
void JsonFieldReader::Fail(std::string_view name, std::string problem) {
    if (!ok()) return;
    _problemPath = PathOf(name);
    _problem = std::move(problem);
}

// Joins the open path parts and the field's name. Parts "sources" and "[2]" with the name "weight"
// give "sources[2].weight": an index attaches without a dot, a name gets one.
std::string JsonFieldReader::PathOf(std::string_view name) const {
    std::string path;
    for (const std::string& part : _path) {
        if (part.empty()) continue;  // a list element's own record
        if (!path.empty() && part.front() != '[') path += '.';
        path += part;
    }
    if (!name.empty()) {
        if (!path.empty()) path += '.';
        path += name;
    }
    return path;
}

// Gives the JSON value for the next field, or null when there is none to read. Callers return on
// null without touching their variable, so a key absent from the file leaves the value the object
// already had.
const Json* JsonFieldReader::Take(std::string_view name) {
    if (!ok()) return nullptr;
    // A list element has no key, so the list reader leaves it here. It is handed out once and
    // cleared at the same time; otherwise the fields inside a record element would receive the
    // record again instead of their own values.
    if (_element) return std::exchange(_element, nullptr);
    if (_frames.empty()) return nullptr;
    Frame& frame = _frames.back();
    auto it = frame.object->find(name);
    if (it == frame.object->end()) return nullptr;
    frame.seen.emplace_back(name);
    return &*it;
}

void JsonFieldReader::Field(std::string_view name, bool& v) {
    if (const Json* j = Take(name)) {
        if (!j->is_boolean()) return Fail(name, Expected("true or false", *j));
        v = j->get<bool>();
    }
}

void JsonFieldReader::Field(std::string_view name, int& v) {
    if (const Json* j = Take(name)) ReadInt(name, *j, v);
}

void JsonFieldReader::ReadInt(std::string_view name, const Json& j, int& v) {
    // A number written with a fraction, even 3.0, is a float in JSON terms and is refused.
    if (!j.is_number_integer()) return Fail(name, Expected("an integer", j));
    // Unsigned values are compared as uint64_t first, because a huge one would turn negative as
    // int64_t and could slip through. For example 3000000000 exceeds 2147483647 and is reported,
    // not wrapped.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : (j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                  j.get<int64_t>() > std::numeric_limits<int>::max()))
        return Fail(name, "integer out of range");
    v = j.get<int>();
}

void JsonFieldReader::Field(std::string_view name, LayerMask& v) {
    const Json* j = Take(name);
    if (!j) return;
    // A mask can be a plain integer or a list of layer names.
    if (!j->is_array()) return ReadInt(name, *j, v.value);
    int mask = 0;
    for (const Json& layerName : *j) {
        if (!layerName.is_string()) return Fail(name, Expected("a layer name", layerName));
        const int layer = LayerMask::NameToLayer(layerName.get<std::string>());
        if (layer < 0) return Fail(name, "unknown layer '" + layerName.get<std::string>() + "'");
        // One bit per layer: names that map to layers 3 and 5 give 8 | 32 = 40, and an empty list
        // gives 0. The mask is built aside, so an unknown name leaves the field as it was.
        mask |= 1 << layer;
    }
    v.value = mask;
}

void JsonFieldReader::Field(std::string_view name, float& v) {
    if (const Json* j = Take(name)) {
        if (!j->is_number()) return Fail(name, Expected("a number", *j));
        v = j->get<float>();
    }
}

void JsonFieldReader::Field(std::string_view name, std::string& v) {
    if (const Json* j = Take(name)) {
        if (!j->is_string()) return Fail(name, Expected("a string", *j));
        v = j->get<std::string>();
    }
}

void JsonFieldReader::Field(std::string_view name, glm::vec2& v) {
    if (const Json* j = Take(name)) {
        float n[2];
        if (!Numbers(*j, 2, n)) return Fail(name, "expected [x, y]");
        v = glm::vec2(n[0], n[1]);
    }
}

void JsonFieldReader::Field(std::string_view name, glm::vec3& v) {
    if (const Json* j = Take(name)) {
        float n[3];
        if (!Numbers(*j, 3, n)) return Fail(name, "expected [x, y, z]");
        v = glm::vec3(n[0], n[1], n[2]);
    }
}

void JsonFieldReader::Field(std::string_view name, glm::vec4& v) {
    if (const Json* j = Take(name)) {
        float n[4];
        if (!Numbers(*j, 4, n)) return Fail(name, "expected [x, y, z, w] (colours [r, g, b, a])");
        v = glm::vec4(n[0], n[1], n[2], n[3]);
    }
}

void JsonFieldReader::Field(std::string_view name, glm::quat& v) {
    if (const Json* j = Take(name)) {
        float n[4];
        // The length picks the meaning: three numbers are Euler angles, four a quaternion.
        if (Numbers(*j, 3, n)) {
            v = Quaternion::Euler(glm::vec3(n[0], n[1], n[2]));
        } else if (Numbers(*j, 4, n)) {
            // The file order is x, y, z, w but the constructor takes w first.
            v = glm::quat(n[3], n[0], n[1], n[2]);
        } else {
            Fail(name, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
        }
    }
}

void JsonFieldReader::Field(std::string_view name, AnimationCurve& v) {
    const Json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) return Fail(name, "expected a list of keys [time, value(, inTangent, outTangent)]");
    std::vector<Keyframe> keys;
    for (const Json& key : *j) {
        // Tangents default to zero, so the key [0.5, 2] becomes time 0.5, value 2 and flat
        // tangents.
        float n[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!Numbers(key, 2, n) && !Numbers(key, 4, n))
            return Fail(name, "expected keys [time, value] or [time, value, inTangent, outTangent]");
        keys.push_back({n[0], n[1], n[2], n[3]});
    }
    // Assigned once every key has been read, so a bad key leaves the old curve whole.
    v = AnimationCurve(std::move(keys));
}

void JsonFieldReader::Field(std::string_view name, RefField& v) {
    const Json* j = Take(name);
    if (!j) return;
    if (j->is_null()) {
        v.Set(nullptr);
        return;
    }
    // Exactly one key with a string value is required; the resolver relies on this when it reads
    // the path without checks.
    bool isRef = j->is_object() && j->size() == 1 && (j->contains("ref") || j->contains("asset")) &&
                 j->begin().value().is_string();
    if (!isRef) return Fail(name, "expected null, {\"ref\": \"path#Type\"} or {\"asset\": \"path\"}");
    if (!_resolver) return Fail(name, "references can't be read here");
    std::string error;
    if (!_resolver->Resolve(*j, v, error)) Fail(name, std::move(error));
}

void JsonFieldReader::Field(std::string_view name, ListField& v) {
    const Json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) return Fail(name, Expected("an array", *j));
    // The list takes the length of the file's array before its elements are read, so a problem in
    // an element leaves it already resized.
    v.Resize(j->size());
    _path.emplace_back(name);
    for (size_t i = 0; i < j->size() && ok(); ++i) {
        _path.push_back(fmt::format("[{}]", i));
        _element = &(*j)[i];
        v.VisitElement(*this, i);
        // Clears the element in case the visit did not take it, so it can't be mistaken for the
        // next field's value.
        _element = nullptr;
        _path.pop_back();
    }
    _path.pop_back();
}

void JsonFieldReader::Field(std::string_view name, StructField& v) {
    const Json* j = Take(name);
    if (!j) return;
    if (!j->is_object()) return Fail(name, Expected("an object", *j));
    _path.emplace_back(name);
    _frames.push_back({j, {}});
    v.VisitFields(*this);
    // Must run before the pops: it needs this record's frame, and its message needs the record's
    // name still on the path.
    if (ok()) CheckUnknown(_frames.back());
    _frames.pop_back();
    _path.pop_back();
}

bool ReadJsonFile(const std::filesystem::path& file, std::string_view label, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("{}: can't be read", label);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions: bad text, including an empty file, gives a discarded value,
    // which the next check reports.
    out = Json::parse(text.str(), nullptr, false);
    if (out.is_discarded()) {
        Log::Error("{}: invalid JSON", label);
        return false;
    }
    return true;
}

// ---- Writer -------------------------------------------------------------------------------------

Json JsonFieldWriter::FloatJson(float v) {
    // Goes through the shortest decimal text that reads back as the same float. A direct widening
    // of 0.1f would be written as 0.10000000149011612; this way the file says 0.1.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    *result.ptr = '\0';
    return Json(std::strtod(buffer, nullptr));
}

// Adds to the innermost open container. In a list the order is what counts and the name is
// dropped.
void JsonFieldWriter::Put(std::string_view name, Json value) {
    Json& top = *_stack.back();
    if (top.is_array()) {
        top.push_back(std::move(value));
    } else {
        top[std::string(name)] = std::move(value);
    }
}

void JsonFieldWriter::Field(std::string_view name, bool& v) {
    Put(name, Json(v));
}
void JsonFieldWriter::Field(std::string_view name, int& v) {
    Put(name, Json(v));
}
void JsonFieldWriter::Field(std::string_view name, float& v) {
    Put(name, FloatJson(v));
}
void JsonFieldWriter::Field(std::string_view name, std::string& v) {
    Put(name, Json(v));
}
void JsonFieldWriter::Field(std::string_view name, glm::vec2& v) {
    Put(name, Json::array({FloatJson(v.x), FloatJson(v.y)}));
}
void JsonFieldWriter::Field(std::string_view name, glm::vec3& v) {
    Put(name, Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}));
}
void JsonFieldWriter::Field(std::string_view name, glm::vec4& v) {
    Put(name, Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)}));
}
void JsonFieldWriter::Field(std::string_view name, glm::quat& v) {
    Put(name, Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)}));
}
void JsonFieldWriter::Field(std::string_view name, AnimationCurve& v) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys())
        keys.push_back(Json::array(
            {FloatJson(k.time), FloatJson(k.value), FloatJson(k.inTangent), FloatJson(k.outTangent)}));
    Put(name, std::move(keys));
}
void JsonFieldWriter::Field(std::string_view name, RefField& v) {
    // An object without a resource path is written as null, the same as an empty reference.
    std::string path = Resources::PathOf(v.Get());
    Put(name, path.empty() ? Json(nullptr) : Json::object({{"asset", path}}));
}
void JsonFieldWriter::Field(std::string_view name, ListField& v) {
    Put(name, Json::array());
    Json& top = *_stack.back();
    // The list was moved into its parent, so it is looked up there again and filled in place. The
    // pointer on the stack stays valid because the parent gets no new entries until the pop.
    Json& list = top.is_array() ? top.back() : top[std::string(name)];
    _stack.push_back(&list);
    for (size_t i = 0; i < v.Size(); ++i) v.VisitElement(*this, i);
    _stack.pop_back();
}
void JsonFieldWriter::Field(std::string_view name, StructField& v) {
    Put(name, Json::object());
    Json& top = *_stack.back();
    Json& record = top.is_array() ? top.back() : top[std::string(name)];
    _stack.push_back(&record);
    v.VisitFields(*this);
    _stack.pop_back();
}

void SimpleRecordWriter::Name(std::string_view name) {
    if (!_first) _out.push_back(',');
    _first = false;
    Quote(name);
    _out.push_back(':');
}

// Appends `text` as a JSON string and returns whether it was pure ASCII. Other bytes are still
// appended unchanged; it is up to the caller to act on false.
bool SimpleRecordWriter::Quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    _out.push_back('"');
    bool ascii = true;
    for (char ch : text) {
        // As a signed char, bytes from 0x80 up would be negative and fall into the control
        // character branch.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': _out.append("\\\""); break;
            case '\\': _out.append("\\\\"); break;
            case '\b': _out.append("\\b"); break;
            case '\f': _out.append("\\f"); break;
            case '\n': _out.append("\\n"); break;
            case '\r': _out.append("\\r"); break;
            case '\t': _out.append("\\t"); break;
            default:
                if (c < 0x20) {
                    const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                    _out.append(escaped, sizeof escaped);
                } else {
                    ascii = ascii && c < 0x80;
                    _out.push_back(ch);
                }
        }
    }
    _out.push_back('"');
    return ascii;
}

void SimpleRecordWriter::Field(std::string_view name, bool& v) {
    Name(name);
    _out.append(v ? "true" : "false");
}

void SimpleRecordWriter::Field(std::string_view name, int& v) {
    Name(name);
    // The longest int, -2147483648, takes 11 characters.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    _out.append(digits, end);
}

void SimpleRecordWriter::Field(std::string_view name, std::string& v) {
    Name(name);
    if (!Quote(v)) _simple = false;  // the document's writer decides what other bytes become
}

}  // namespace engine
