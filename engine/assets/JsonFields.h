#pragma once

// Reading and writing registered fields as JSON members, for scene, template and data-asset files and
// for records saved as text. One member per field, named as the field, in declared order:
//     numbers, bools, strings    3, 0.5, true, "text"      (enums as their integer)
//     vectors, colours           [x, y], [x, y, z], [x, y, z, w] / [r, g, b, a]
//     quaternions                [x, y, z] Euler degrees, or [x, y, z, w]
//     curves                     [[time, value], [time, value, inTangent, outTangent], ...]
//     arrays and lists           [...]
//     nested records             {...}
//     references                 null, {"ref": "Child/Grandchild#Type"} (same file), {"asset":
//     "Abilities/Dash"}

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/JsonText.h"

namespace engine {

using Json = nlohmann::ordered_json;

/// Resolves the reference members ({"ref": ...}, {"asset": ...}) met while reading fields.
class JsonRefResolver {
public:
    virtual ~JsonRefResolver() = default;
    /// Stores the target of `value` in `field`; false with `error` set when it can't.
    virtual bool Resolve(const Json& value, RefField& field, std::string& error) = 0;
};

/// Resolves only asset references, through `Resources` (records and data assets: no object tree).
class AssetRefResolver final : public JsonRefResolver {
public:
    /// Loads {"asset": path} with `Resources::LoadFor`; {"ref": ...} is an error here.
    bool Resolve(const Json& value, RefField& field, std::string& error) override;
};

/// Fills fields from a JSON object. Members absent from the object leave their fields as they are
/// (the defaults). Stops at the first problem and keeps it in `error()` with the field's path
/// (`skins[2].color`).
class JsonFieldReader final : public FieldVisitor {
public:
    /// `resolver` may be null: references are then errors. With `rejectUnknown`, a member that names no
    /// field is an error; otherwise it is ignored.
    JsonFieldReader(const Json& object, JsonRefResolver* resolver, bool rejectUnknown);
    JsonFieldReader(Json&&, JsonRefResolver*, bool) = delete;  // it keeps a reference to the object

    /// Visits the fields of `target` (an Object or a record with `Fields`). False on the first problem.
    template <class T>
    bool Read(T& target) {
        if (!Begin()) return false;
        target.Fields(*this);
        return End();
    }

    bool ok() const { return _problem.empty(); }
    /// The failing field's path (empty when the problem is the value itself), and the problem.
    const std::string& fieldPath() const { return _problemPath; }
    const std::string& problem() const { return _problem; }
    /// "field 'a.b': problem", or just the problem.
    std::string error() const;

    void Field(std::string_view name, bool& v) override;
    void Field(std::string_view name, int& v) override;
    /// A bit mask, or a list of layer names (an unknown name fails).
    void Field(std::string_view name, LayerMask& v) override;
    void Field(std::string_view name, float& v) override;
    void Field(std::string_view name, std::string& v) override;
    void Field(std::string_view name, glm::vec2& v) override;
    void Field(std::string_view name, glm::vec3& v) override;
    void Field(std::string_view name, glm::vec4& v) override;
    void Field(std::string_view name, glm::quat& v) override;
    void Field(std::string_view name, AnimationCurve& v) override;
    void Field(std::string_view name, RefField& v) override;
    void Field(std::string_view name, ListField& v) override;
    void Field(std::string_view name, StructField& v) override;

private:
    struct Frame {
        const Json* object;
        std::vector<std::string> seen;
    };
    bool Begin();
    bool End();
    // The member for `name` in the current record (or the list element being visited); null when absent.
    const Json* Take(std::string_view name);
    void ReadInt(std::string_view name, const Json& j, int& v);
    bool CheckUnknown(const Frame& frame);
    void Fail(std::string_view name, std::string problem);
    std::string PathOf(std::string_view name) const;

    const Json& _root;
    JsonRefResolver* _resolver;
    bool _rejectUnknown;
    std::vector<Frame> _frames;
    std::vector<std::string> _path;  // names of the records and elements entered
    const Json* _element = nullptr;
    std::string _problem;
    std::string _problemPath;
};

/// Writes fields as JSON members in declared order. References are written as {"asset": path} when
/// the target is a loaded resource, else null.
class JsonFieldWriter final : public FieldVisitor {
public:
    JsonFieldWriter() : _out(Json::object()) { _stack.push_back(&_out); }

    /// The fields of `source` (an Object or a record with `Fields`) as one JSON object.
    template <class T>
    static Json Write(T& source) {
        JsonFieldWriter writer;
        source.Fields(writer);
        return std::move(writer._out);
    }

    void Field(std::string_view name, bool& v) override;
    void Field(std::string_view name, int& v) override;
    void Field(std::string_view name, float& v) override;
    void Field(std::string_view name, std::string& v) override;
    void Field(std::string_view name, glm::vec2& v) override;
    void Field(std::string_view name, glm::vec3& v) override;
    void Field(std::string_view name, glm::vec4& v) override;
    void Field(std::string_view name, glm::quat& v) override;
    void Field(std::string_view name, AnimationCurve& v) override;
    void Field(std::string_view name, RefField& v) override;
    void Field(std::string_view name, ListField& v) override;
    void Field(std::string_view name, StructField& v) override;

    /// A float as the shortest decimal that reads back as the same float (0.1f is written 0.1).
    static Json FloatJson(float v);

private:
    void Put(std::string_view name, Json value);
    Json _out;
    std::vector<Json*> _stack;
};

/// Reads and parses a JSON file; false after logging an error that starts with `label`.
bool ReadJsonFile(const std::filesystem::path& file, std::string_view label, Json& out);

/// Reads a record from JSON text, ignoring members that name no field (the saved-record form). False
/// with `error` set on bad JSON or a value of the wrong kind; the record is then left unchanged.
template <class T>
bool ReadRecordJson(std::string_view text, T& record, std::string& error) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "invalid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    T copy = record;
    AssetRefResolver assets;
    JsonFieldReader reader(doc, &assets, false);
    if (!reader.Read(copy)) {
        error = reader.error();
        return false;
    }
    record = std::move(copy);
    return true;
}

/// The record as compact JSON text: members in declared order, no whitespace.
template <class T>
std::string WriteRecordJson(T& record) {
    return JsonText(JsonFieldWriter::Write(record));
}

/// Writes the text `WriteRecordJson` writes for a record of booleans, integers (enumerations, layer
/// masks) and ASCII texts straight into `out`, replacing its content but keeping its storage, so that a
/// record saved often costs no document and no new text. False for a record with fields of other kinds
/// (`out` then holds no valid text): `WriteRecordJson` writes those.
class SimpleRecordWriter final : public FieldVisitor {
public:
    template <class T>
    static bool Write(T& record, std::string& out) {
        out.assign(1, '{');
        SimpleRecordWriter writer(out);
        record.Fields(writer);
        out.push_back('}');
        return writer._simple;
    }

    void Field(std::string_view name, bool& v) override;
    void Field(std::string_view name, int& v) override;
    void Field(std::string_view name, float&) override { Refuse(name); }
    void Field(std::string_view name, std::string& v) override;
    void Field(std::string_view name, glm::vec2&) override { Refuse(name); }
    void Field(std::string_view name, glm::vec3&) override { Refuse(name); }
    void Field(std::string_view name, glm::vec4&) override { Refuse(name); }
    void Field(std::string_view name, glm::quat&) override { Refuse(name); }
    void Field(std::string_view name, AnimationCurve&) override { Refuse(name); }
    void Field(std::string_view name, RefField&) override { Refuse(name); }
    void Field(std::string_view name, ListField&) override { Refuse(name); }
    void Field(std::string_view name, StructField&) override { Refuse(name); }

private:
    explicit SimpleRecordWriter(std::string& out) : _out(out) {}
    void Name(std::string_view name);
    // Appends `text` as a JSON string; false for bytes outside ASCII.
    bool Quote(std::string_view text);
    void Refuse(std::string_view) { _simple = false; }

    std::string& _out;
    bool _first = true;
    bool _simple = true;
};

}  // namespace engine
