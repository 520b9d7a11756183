/*
 * Teaches FieldCodec to read, write and copy two kinds of field: record structs and interface
 * events. A record type lists its members once in RecordFields, and the three codec functions walk
 * that same list, handing each member to the codec of its own type, so records can nest. Events go
 * through as their persistent calls only. Reading stops at the first problem and reports it with
 * the path of the offending value.
 */
#pragma once
// Template fields for the interface and render components: small records
// written as JSON objects ({"color": "#FF0000", "unlit": true}), interface
// events written as the calls bound to them. Enumerations take their name
// tables from NamePairs (engine/platform/NameTables.h).
#include <any>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

// --- Records as JSON objects ------------------------------------------------------------

template <class S, class V>
struct RecordMember {
    // Held as a bare pointer, so the string must outlive the record's member list; a literal does.
    const char* name;
    V S::*ptr;
    // Handed to the member's codec in place of the options of the field that holds the record.
    FieldOptions options;
};
template <class S, class V>
RecordMember<S, V> Member(const char* name, V S::*ptr) {
    return {name, ptr, {}};
}
template <class S, class V>
RecordMember<S, V> Member(const char* name, V S::*ptr, const std::vector<std::pair<V, const char*>>& names) {
    FieldOptions o;
    // Values are widened to long long so that one FieldOptions type can hold the names of any
    // enumeration.
    for (auto& [v, n] : names) o.enumNames.emplace_back(static_cast<long long>(v), n);
    return {name, ptr, std::move(o)};
}

/// Specialise with `static const auto& Members()` returning a tuple of Member(...)
/// to make a record type usable as a template field.
template <class S>
struct RecordFields;

namespace detail {
// False unless RecordFields<S>::Members() compiles. RecordFields has no general definition, so a
// type without a specialisation drops out here quietly instead of failing to build. The
// specialisation must be visible before the codec for S is first used.
template <class S, class = void>
struct IsRecord : std::false_type {};
template <class S>
struct IsRecord<S, std::void_t<decltype(RecordFields<S>::Members())>> : std::true_type {};
} // namespace detail

template <class S>
struct FieldCodec<S, std::enable_if_t<detail::IsRecord<S>::value>> {
    static bool Read(const Json& j, S& out, const ReadScope& s) {
        if (!j.is_object()) return s.Fail("expected an object, got " + DescribeJson(j));
        // Driven by the keys in the JSON, not by the member list: a member the object does not
        // mention keeps the value it already had, which is how defaults survive.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false, ok = true;
            // The fold compares the key with each member in turn. The first match sets known,
            // which short-circuits the later comparisons, and reads the value straight into that
            // member. The path grows by the member's name, so a bad color inside a field at
            // "/style" is reported at "/style/color".
            std::apply(
                [&](const auto&... m) {
                    ((!known && it.key() == m.name
                          ? (known = true,
                             ok = FieldCodec<std::remove_reference_t<decltype(out.*m.ptr)>>::Read(
                                 it.value(), out.*m.ptr, ReadScope{s.ctx, s.path + "/" + m.name, m.options}))
                          : false),
                     ...);
                },
                RecordFields<S>::Members());
            // Members read before a failure stay written, so after false the record may be half
            // filled.
            if (!known) return ReadScope{s.ctx, s.path + "/" + it.key(), s.options}.Fail("unknown key");
            if (!ok) return false;
        }
        return true;
    }
    static OrderedJson Write(const S& v, WriteContext& ctx, const FieldOptions&) {
        // Keys come out in the order Members() lists them, and every member is written, even one
        // that still has its default.
        OrderedJson o = OrderedJson::object();
        std::apply(
            [&](const auto&... m) {
                ((o[m.name] = FieldCodec<std::remove_cv_t<std::remove_reference_t<decltype(v.*m.ptr)>>>::Write(
                      v.*m.ptr, ctx, m.options)),
                 ...);
            },
            RecordFields<S>::Members());
        return o;
    }
    // Goes member by member instead of assigning the whole struct, so that each member's codec
    // receives the map and can redirect references it holds.
    static void Copy(const S& src, S& dst, const CloneRemap& map) {
        std::apply(
            [&](const auto&... m) {
                (FieldCodec<std::remove_cv_t<std::remove_reference_t<decltype(src.*m.ptr)>>>::Copy(src.*m.ptr,
                                                                                                    dst.*m.ptr, map),
                 ...);
            },
            RecordFields<S>::Members());
    }
};

// --- Interface events -------------------------------------------------------------------

namespace detail {
bool ReadCallArgument(const Json& j, std::any& out, const ReadScope& s);
OrderedJson WriteCallArgument(const std::any& a);
} // namespace detail

/// An event's bound calls: [{"target": id, "message": "NewHat_TakeIt", "argument": true}].
/// The argument (a boolean, an integer, a number or a string) is optional.
template <class... A>
struct FieldCodec<UIEvent<A...>> {
    static bool Read(const Json& j, UIEvent<A...>& out, const ReadScope& s) {
        if (!j.is_array()) return s.Fail("expected a list of calls, got " + DescribeJson(j));
        // Emptying first makes every element a fresh PersistentCall. With resize alone, a call
        // without an argument would keep the one left from an earlier read.
        out.persistentCalls.clear();
        out.persistentCalls.resize(j.size());   // read in place: the deferred targets keep their address
        for (size_t i = 0; i < j.size(); ++i) {
            ReadScope at = s.At(i);
            const Json& c = j[i];
            if (!c.is_object()) return at.Fail("expected a call {\"target\", \"message\"}, got " + DescribeJson(c));
            PersistentCall& call = out.persistentCalls[i];
            // All keys are checked before any value is read, so a misspelt "argument" is an error
            // and not a call that silently lacks one.
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it.key() != "target" && it.key() != "message" && it.key() != "argument")
                    return ReadScope{s.ctx, at.path + "/" + it.key(), s.options}.Fail("unknown key");
            if (!c.contains("target") || !c.contains("message")) return at.Fail("a call needs a \"target\" and a \"message\"");
            if (!FieldCodec<Ref<GameObject>>::Read(c["target"], call.target, ReadScope{s.ctx, at.path + "/target", s.options}))
                return false;
            if (!FieldCodec<std::string>::Read(c["message"], call.message, ReadScope{s.ctx, at.path + "/message", s.options}))
                return false;
            // Having the key is not enough: an empty string passes the string codec and is refused
            // here.
            if (call.message.empty()) return ReadScope{s.ctx, at.path + "/message", s.options}.Fail("the message is empty");
            if (c.contains("argument") &&
                !detail::ReadCallArgument(c["argument"], call.argument, ReadScope{s.ctx, at.path + "/argument", s.options}))
                return false;
        }
        return true;
    }
    static OrderedJson Write(const UIEvent<A...>& v, WriteContext& ctx, const FieldOptions& o) {
        OrderedJson a = OrderedJson::array();
        for (const PersistentCall& c : v.persistentCalls) {
            OrderedJson call;
            call["target"] = FieldCodec<Ref<GameObject>>::Write(c.target, ctx, o);
            call["message"] = c.message;
            // An absent argument is left out, matching Read, where a missing key leaves the
            // std::any empty.
            if (c.argument.has_value()) call["argument"] = detail::WriteCallArgument(c.argument);
            a.push_back(std::move(call));
        }
        return a;
    }
    static void Copy(const UIEvent<A...>& src, UIEvent<A...>& dst, const CloneRemap& m) {
        // Existing elements may be reused, so the loop must overwrite all three parts of each
        // call, including an empty argument. Only the target goes through the map; message and
        // argument are plain copies.
        dst.persistentCalls.resize(src.persistentCalls.size());
        for (size_t i = 0; i < src.persistentCalls.size(); ++i) {
            FieldCodec<Ref<GameObject>>::Copy(src.persistentCalls[i].target, dst.persistentCalls[i].target, m);
            dst.persistentCalls[i].message = src.persistentCalls[i].message;
            dst.persistentCalls[i].argument = src.persistentCalls[i].argument;
        }
    }
};

} // namespace Engine
