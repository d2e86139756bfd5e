#pragma once

#include <string_view>

namespace Zorvan {

// Presentation hints for the authoring tools: they group and hide fields in an editor and change
// nothing at run time. A class may list them beside its Fields().

// Starts a fold-out group named `Name`; `Foldout` tells whether the group opens folded.
struct FoldoutAttribute {
    std::string_view Name;
    bool Foldout = false;

    constexpr explicit FoldoutAttribute(std::string_view name, bool foldout = false)
        : Name(name), Foldout(foldout) {}
};

// Shows a field only while the bool field named `FieldName` is set.
struct ShowIfAttribute {
    std::string_view FieldName;

    constexpr explicit ShowIfAttribute(std::string_view fieldName) : FieldName(fieldName) {}
};

// Hides a field while the bool field named `FieldName` is set.
struct HideIfAttribute {
    std::string_view FieldName;

    constexpr explicit HideIfAttribute(std::string_view fieldName) : FieldName(fieldName) {}
};

}  // namespace Zorvan
