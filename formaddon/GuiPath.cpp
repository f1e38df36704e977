/*
 * Splits element paths into parts and maps the parts onto a root, a parent and an element name.
 * GuiPathParts builds on SplitGuiPath.
 */
#include "GuiPath.h"

namespace formaddon {

namespace {
// Blanks and control characters other than the zero byte, which is cut off before scanning.
bool Skippable(char c) { return c >= 1 && c <= ' '; }
// A plain part stops at a dot, a blank or a control character, so blanks also separate parts: "a
// b.c" gives a, b and c.
bool EndsPlainPart(char c) { return c == '.' || (c >= 0 && c <= ' '); }
}  // namespace

std::vector<std::string> SplitGuiPath(std::string_view path) {
    // A script's path is a C text at the boundary: nothing after a zero byte belongs to it.
    if (auto zero = path.find('\0'); zero != std::string_view::npos) path = path.substr(0, zero);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size() && Skippable(path[i])) ++i;
    while (i < path.size()) {
        std::string part;
        // In a quoted part, a doubled quote adds one quote and scanning continues, and a single
        // quote closes the part. An unclosed quote takes the rest of the path. Text right after
        // the closing quote that is neither a dot nor a blank starts a new part.
        if (path[i] == '"') {
            ++i;
            while (i < path.size()) {
                if (path[i] == '"') {
                    if (i + 1 < path.size() && path[i + 1] == '"') {
                        part += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += path[i++];
            }
        } else {
            while (i < path.size() && !EndsPlainPart(path[i])) part += path[i++];
        }
        parts.push_back(std::move(part));
        while (i < path.size() && Skippable(path[i])) ++i;
        if (i < path.size() && path[i] == '.') {
            // "dlg." names an empty element; "dlg. " with blanks after the dot does not.
            if (++i == path.size()) parts.emplace_back();
            while (i < path.size() && Skippable(path[i])) ++i;
        }
    }
    return parts;
}

GuiPathNames GuiPathParts(std::string_view path) {
    std::vector<std::string> parts = SplitGuiPath(path);
    GuiPathNames names;
    if (parts.empty()) return names;
    names.empty = false;
    // Padding to three parts: p becomes "", "", p (root and parent empty, name p), and r.n becomes
    // r, "", n.
    if (parts.size() == 1) parts.insert(parts.begin(), 2, std::string());
    else if (parts.size() == 2) parts.insert(parts.begin() + 1, std::string());
    names.root = parts.front();
    // With more parts, a.b.c.d gives root a, parent c and name d; b does not count.
    names.parent = parts[parts.size() - 2];
    names.name = parts.back();
    return names;
}

}  // namespace formaddon
