/*
 * Describes the two profile names as text and value pairs, so either enumerator can be matched by
 * its spelling.
 */
#include "missions/QwestProfileList.h"

#include "platform/core/Serializer.h"

platform::TypeInfo& DescribeType(platform::TypeTag<QwestProfileList>) {
    return platform::TypeBuilder<QwestProfileList>("QwestProfileList")
        .Value("QwestStatus", QwestProfileList::QwestStatus)
        .Value("QwestArrow", QwestProfileList::QwestArrow)
        .Info();
}
