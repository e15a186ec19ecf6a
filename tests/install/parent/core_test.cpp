/*
 * Exits 0 when parent_answer() is 42 and any enabled encoding check passes.
 */
#ifdef PARENT_USES_TEXTKIT
#include <textkit/codec/BlockCodec.h>
#endif

int parent_answer();

int main() {
#ifdef PARENT_USES_TEXTKIT
    if (textkit::EncodeToString(textkit::Encoding::Base16, "*") != "2A") return 1;
#endif
    return parent_answer() == 42 ? 0 : 1;
}
