/*
 * Keeps a text log beside the model with one line per solve. iteration_record_line formats the
 * pass number (analysis_count - 1), the load factor and the gross radial displacement.
 * append_iteration_record opens the file in append mode, so earlier passes stay, and writes the
 * header only when analysis_count is 2, the first pass that gets logged.
 */
#include "output/iteration_record.h"

#include <fstream>

#include "platform/errors.h"
#include "platform/number_text.h"

namespace tavo {

std::string iteration_record_line(std::int16_t analysis_count, double load_factor,
                                  double radial_displacement)
{
    PrintLine line;
    line.print(static_cast<double>(analysis_count) - 1.0)
        .print_text(", ")
        .print(load_factor)
        .print_text(", ")
        .print(radial_displacement);
    return line.str();
}

void append_iteration_record(const AnalysisSession& session, double load_factor)
{
    const ModelFileLocation& where = session.model_file_location;
    const std::string path =
        where.model_file_folder + where.model_file_stem + kIterationRecordExtension;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) raise_error(ErrorKind::file, "cannot append to " + path);
    const std::int16_t count = session.crushing_iteration_settings.analysis_count;
    if (count == 2) out << kIterationRecordHeader << "\r\n";
    out << iteration_record_line(count, load_factor,
                                 session.gross_displacement_state.gross_radial_displacement)
        << "\r\n";
    out.close();
    // Checked again after close because buffered text is only flushed here, and a failed flush
    // shows up only now.
    if (!out) raise_error(ErrorKind::file, "cannot append to " + path);
}

}  // namespace tavo
