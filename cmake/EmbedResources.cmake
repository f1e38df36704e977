# Run as a script: writes OUT, a C++ file holding the files of DIR (FILES,
# separated by "|") as byte arrays and the registration of MODULE with wcl.
string(REPLACE "|" ";" FILES "${FILES}")
set(arrays "")
set(rows "")
set(i 0)
foreach(f IN LISTS FILES)
  file(READ ${DIR}/${f} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Keep the generated lines short enough for editors and compilers alike.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "alignas(8) const unsigned char kFile${i}[] = {\n    ${bytes}0x00};\n")
  string(APPEND rows "    {\"${f}\", kFile${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
if(i EQUAL 0)
  set(table "const wcl::ResourceFile* const kFiles = nullptr;\nconstexpr std::size_t kFileCount = 0;\n")
else()
  set(table "const wcl::ResourceFile kFiles[] = {\n${rows}};\nconstexpr std::size_t kFileCount = ${i};\n")
endif()
file(WRITE ${OUT}.tmp "// Generated from the resources of ${MODULE}; do not edit.
#include <cstddef>
#include <wcl/Resources.h>

namespace {
${arrays}${table}
// Registered before the module's own start-up code runs, released after it ends.
__attribute__((init_priority(102))) wcl::ModuleRegistration registration(\"${MODULE}\", {kFiles, kFileCount},
                                                                         &registration);
}  // namespace

wcl::HModule zq_ThisModule() { return registration.handle(); }
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
