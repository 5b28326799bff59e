// The matrices by name (see yuv_matrix.h).
#include "yuv_matrix.h"

#include <cctype>
#include <initializer_list>

namespace {

bool same_text(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    // True only if both strings ended together; a mere prefix fails.
    return *a == *b;
}

}  // namespace

const yuv_matrix* matrix_named(const char* name) {
    for (const yuv_matrix* m : {&bt601_matrix, &bt709_matrix}) {
        if (same_text(name, m->name)) return m;
        // The tests run left to right, so an empty or one-letter name is never read past its
        // terminator.
        if ((name[0] == 'b' || name[0] == 'B') && (name[1] == 't' || name[1] == 'T') && same_text(name + 2, m->name))
            return m;
    }
    return nullptr;
}
