#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Export.h>

namespace wcl {

// One file of a module's resources/ folder, compiled into the module.
struct ResourceFile {
    const char* name;  // path relative to resources/, "/" separated
    const unsigned char* data;
    std::size_t size;
};

// A form layout and where it stands: a [Form] section of a language module
// (the file and the file's line the layout begins on), or a layout file
// compiled into the module (no file name).
struct LayoutText {
    std::string text;
    std::string fileName;
    int firstLine = 1;
};

// Resource strings and form layouts read from text: the module's own
// strings.txt, or a language module. The format:
//   [Strings]            id=text lines; "\n", "\r", "\t" and "\\" escape
//   [Form TdlgName]      a whole form layout, up to the next section
// Lines of a [Strings] section that are empty or begin with ";" are skipped.
class WCL_API ResourceTexts {
public:
    static ResourceTexts Parse(std::string_view text, bool stringsWithoutHeader);
    std::optional<std::string> FindString(std::string_view id) const;
    std::optional<std::string> FindLayout(std::string_view className) const;
    // As FindLayout, with the line of the text that the layout's first line
    // is (the line after its header); no file name.
    std::optional<LayoutText> FindLayoutText(std::string_view className) const;

private:
    std::map<std::string, std::string, std::less<>> strings_;
    std::map<std::string, LayoutText, std::less<>> layouts_;  // keyed by upper-case class name
};

// A language module: a text file read as data beside the library, never loaded as code.
class WCL_API LanguageModule {
public:
    // Null when the file cannot be read; error then says why, and stays empty
    // when there simply is no such file (a library without a translation).
    static std::unique_ptr<LanguageModule> Load(const std::string& path, std::string* error = nullptr);
    LanguageModule(std::string path, std::string_view text);
    const std::string& FileName() const { return path_; }
    const ResourceTexts& Texts() const { return texts_; }

private:
    std::string path_;
    ResourceTexts texts_;
};

// A loaded module (the host program or a plug-in library) and its compiled-in
// resources. A pointer to it is the module's handle.
class WCL_API Module {
public:
    Module(std::string name, std::span<const ResourceFile> files, const void* addressInside);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module();

    const std::string& Name() const { return name_; }
    // The module's own full file path, as the dynamic loader reports it.
    const std::string& FileName() const { return fileName_; }

    // A resource string: the language module's when it has one, else the module's own.
    std::optional<std::string> FindString(std::string_view id) const;
    // As FindString; raises EResNotFound for an id that neither has.
    std::string LoadString(std::string_view id) const;
    // A form layout by class name: the language module's, else <ClassName>.form.
    std::optional<std::string> FindLayout(std::string_view className) const;
    // As FindLayout, with where the layout stands, for messages about it.
    std::optional<LayoutText> FindLayoutText(std::string_view className) const;
    // A compiled-in file by its relative path; language modules never replace these.
    std::optional<std::span<const unsigned char>> FindFile(std::string_view name) const;
    // A named bitmap: a file anywhere in resources/ whose name without
    // extension is Name (ignoring case) and whose extension is .bmp or .png.
    std::optional<std::span<const unsigned char>> FindBitmap(std::string_view name) const;

    // The module that resources are read from: null while it is this module itself.
    const LanguageModule* ResourceModule() const { return language_.get(); }
    // Makes language the resource module, releasing an earlier one; null returns to own resources.
    void SetResourceModule(std::unique_ptr<LanguageModule> language);

private:
    std::string name_;
    std::string fileName_;
    std::span<const ResourceFile> files_;
    ResourceTexts own_;
    std::unique_ptr<LanguageModule> language_;
};

using HModule = Module*;

// Registers a module for as long as the object lives. The resource table of
// each module defines one, constructed before the module's own code starts.
class WCL_API ModuleRegistration {
public:
    ModuleRegistration(const char* name, std::span<const ResourceFile> files, const void* addressInside);
    ~ModuleRegistration();
    ModuleRegistration(const ModuleRegistration&) = delete;
    ModuleRegistration& operator=(const ModuleRegistration&) = delete;
    HModule handle() const { return module_.get(); }

private:
    std::unique_ptr<Module> module_;
};

// The registered module behind a handle, or null when no module has it
// (a stale or foreign handle is never dereferenced).
WCL_API HModule FindModule(const void* handle);
// Every registered module, in the order of registration.
WCL_API std::vector<HModule> Modules();

}  // namespace wcl
