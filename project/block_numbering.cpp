// Mapping of block numbers between the editor's lists and the project file's records.
#include "project/block_numbering.h"

#include "platform/errors.h"

namespace tavo {
namespace {

bool layout_is_consistent(const SupportLayout& layout)
{
    // There must be at least one span and one count per support (span_count + 1), none negative.
    // The lookups below rely on this for their unchecked indexing.
    if (layout.span_count < 1) return false;
    if (layout.support_block_counts.size() != static_cast<std::size_t>(layout.span_count) + 1) {
        return false;
    }
    for (int count : layout.support_block_counts) {
        if (count < 0) return false;
    }
    return true;
}

int support_blocks(const SupportLayout& layout, int support)
{
    // The index is not checked; callers pass 0..span_count only after the layout passed
    // layout_is_consistent.
    return layout.support_block_counts[static_cast<std::size_t>(support)];
}

[[noreturn]] void no_such_block(const char* why)
{
    raise_error(ErrorKind::invalid_argument, std::string("no such block: ") + why);
}

void check_support_block(const EditorBlock& block, const SupportLayout& layout, int support)
{
    if (block.ring != 1) no_such_block("support ring");
    // Block 1 and above is checked by the caller. A support counting 0 rejects every block, so an
    // abutment not modelled as blocks has none.
    if (block.block > support_blocks(layout, support)) no_such_block("support block");
}

}  // namespace

FileBlock file_block_from_editor(const EditorBlock& block, const SupportLayout& layout)
{
    if (!layout_is_consistent(layout)) no_such_block("inconsistent support layout");
    if (block.ring < 1 || block.block < 1) no_such_block("ring or block below 1");
    const int n = layout.span_count;
    switch (block.kind) {
        case ElementKind::left_abutment:
            check_support_block(block, layout, 0);
            // For layout n = 2 with counts {2, 3, 0}: left abutment block 2 is {1, 1, 2}, pier 1
            // block 2 is {2, 1, 2}, and span 2 ring 1 block 1 is {2, 1, 4}, after pier 1's three
            // blocks.
            return {1, 1, block.block};
        case ElementKind::span:
            if (block.number < 1 || block.number > n) no_such_block("span number");
            // The support on the span's left: the left abutment for span 1, else pier m - 1.
            return {block.number, block.ring,
                    block.block + support_blocks(layout, block.number - 1)};
        case ElementKind::pier:
            if (block.number < 1 || block.number > n - 1) no_such_block("pier number");
            check_support_block(block, layout, block.number);
            return {block.number + 1, 1, block.block};
        case ElementKind::right_abutment:
            check_support_block(block, layout, n);
            return {n + 1, 1, block.block};
    }
    // Reached only for a kind value outside the enumerators.
    no_such_block("element kind");
}

std::optional<EditorBlock> editor_block_from_file(const FileBlock& block,
                                                  const SupportLayout& layout)
{
    if (!layout_is_consistent(layout)) return std::nullopt;
    const int n = layout.span_count;
    if (block.element < 1 || block.element > n + 1 || block.ring < 1 || block.block < 1) {
        return std::nullopt;
    }
    // The last element holds only the right abutment's blocks.
    if (block.element == n + 1) {
        if (block.ring != 1 || block.block > support_blocks(layout, n)) return std::nullopt;
        return EditorBlock{ElementKind::right_abutment, 0, 1, block.block};
    }
    const int left_support = block.element - 1;
    const int support_count = support_blocks(layout, left_support);
    // Blocks up to the left support's count belong to the support, in every ring; ring 2 with such
    // a block is rejected. With counts {2, 3, 0}, {2, 1, 4} maps back to span 2 block 1.
    if (block.block <= support_count) {
        if (block.ring != 1) return std::nullopt;  // the support has ring 1 only
        if (left_support == 0) return EditorBlock{ElementKind::left_abutment, 0, 1, block.block};
        return EditorBlock{ElementKind::pier, left_support, 1, block.block};
    }
    return EditorBlock{ElementKind::span, block.element, block.ring, block.block - support_count};
}

std::string editor_element_label(const EditorBlock& block)
{
    switch (block.kind) {
        case ElementKind::left_abutment:
            return "Abut 1";
        case ElementKind::span:
            return "Span " + std::to_string(block.number);
        case ElementKind::pier:
            return "Pier " + std::to_string(block.number);
        case ElementKind::right_abutment:
            return "Abut 2";
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

}  // namespace tavo
