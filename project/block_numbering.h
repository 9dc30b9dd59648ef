// Block numbers between the project editor and the project file. The editor lists blocks by
// element (left abutment, spans, piers, right abutment), ring and block; in the file each
// support's blocks belong to the span on its right, ring 1, numbered first, and the span's own
// blocks follow them in every ring. The right abutment is element n + 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavo {

enum class ElementKind { left_abutment, span, pier, right_abutment };

// A block as the editor lists it. `number` is the span m (1..n) or the pier k (1..n-1), 0 for
// the abutments (ignored there). Rings and blocks count from 1; supports have ring 1 only.
struct EditorBlock {
    ElementKind kind = ElementKind::span;
    int number = 1;
    int ring = 1;
    int block = 1;
    bool operator==(const EditorBlock&) const = default;
};

// Element, ring and block as written in "GLUE_BLOCK_DETAILS" and "CHANGES_IN_ADV_CHARS".
struct FileBlock {
    int element = 1;
    int ring = 1;
    int block = 1;
    bool operator==(const FileBlock&) const = default;
};

// The supports of a bridge of `span_count` spans: support_block_counts[k] for k = 0 (left
// abutment), 1..n-1 (pier k, between spans k and k + 1) and n (right abutment); an abutment
// that is not modelled as blocks counts 0.
struct SupportLayout {
    int span_count = 1;
    std::vector<int> support_block_counts{0, 0};
};

// The file numbers of an editor block. Raises ErrorKind::invalid_argument for a block the
// layout does not have (span or pier number out of range, ring or block below 1, a support
// ring other than 1, a support block beyond the support's count, a layout whose counts do not
// match its span count).
FileBlock file_block_from_editor(const EditorBlock& block, const SupportLayout& layout);

// The editor block of file numbers; nullopt when the layout has no such block (a record of a
// malformed or stale file).
std::optional<EditorBlock> editor_block_from_file(const FileBlock& block,
                                                  const SupportLayout& layout);

// The editor's element label: "Abut 1", "Span 2", "Pier 1", "Abut 2".
std::string editor_element_label(const EditorBlock& block);

}  // namespace tavo
