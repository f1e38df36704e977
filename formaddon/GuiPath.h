#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace formaddon {

// The parts of an element path, read as delimited text with "." between
// parts and the double quote as quote character: control characters and
// blanks before and after a part are skipped, a part in double quotes may
// hold anything (a doubled quote stands for one), and a "." at the very end
// adds an empty part. A zero byte ends the path.
std::vector<std::string> SplitGuiPath(std::string_view path);

// The three names a path stands for: its root, the parent of the element and
// the element. One part p is the root p; two parts r.n are the element n of
// root r; with more parts, the ones between the first and the
// second-to-last do not count. An empty path gives three empty names.
struct GuiPathNames {
    std::string root;
    std::string parent;
    std::string name;
    bool empty = true;  // the path had no part at all
};
GuiPathNames GuiPathParts(std::string_view path);

}  // namespace formaddon
