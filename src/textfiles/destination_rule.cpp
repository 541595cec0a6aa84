#include "textfiles/destination_rule.h"

namespace quendo {

std::u32string destinationFor(std::u32string_view sourcePath, std::u32string_view pathField)
{
    std::u32string result(sourcePath.substr(0, sourcePath.size() > 4 ? sourcePath.size() - 4 : 0));
    result += U"_New.";
    result += pathField.substr(pathField.size() > 3 ? pathField.size() - 3 : 0);
    return result;
}

} // namespace quendo
