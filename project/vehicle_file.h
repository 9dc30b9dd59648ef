// The vehicle exchange file (".csv"): one vehicle, its name on line 1 and one line per axle
// "position,width,intensity" (mm, mm, kN), lines ended CR LF, 8-bit Windows-1252 text.
// Texts here are UTF-8; the file's bytes are converted on the way in and out.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

inline constexpr int kVehicleFileMaxAxles = 20;

// A vehicle as its file carries it: the name and each axle's three field texts, as the axle
// grid shows them (position, width, intensity).
struct VehicleFileContent {
    std::string name;
    std::vector<std::array<std::string, 3>> axles;
};

struct VehicleFileRead {
    // False when the file ends inside the name or inside an axle's three fields; `content` then
    // holds what was read (the last axle possibly incomplete) and must not be added.
    bool valid = false;
    VehicleFileContent content;
};

// Reads fields one after another, whatever lines they stand on: a field ends at a comma or a line
// end (CR LF, LF or CR), blanks before and after an unquoted field are dropped, and a field that
// begins with a double quote runs to the closing quote, commas included. Axles after the 20th
// are not read; anything after the last complete axle, an empty line included, starts another
// axle and so makes the file invalid. `text` is UTF-8 (see decode_vehicle_file_bytes).
VehicleFileRead read_vehicle_file_text(std::string_view text);

// The file's text: the name (in double quotes when it holds a comma, so that it reads back
// whole), then one line per axle; each line ends CR LF. A "," decimal separator in a cell is
// written as ".". UTF-8 in, UTF-8 out (see encode_vehicle_file_text).
std::string vehicle_file_text(const VehicleFileContent& content);

// A file's bytes as UTF-8: kept when they are valid UTF-8, else read as Windows-1252.
std::string decode_vehicle_file_bytes(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes; a character the code page cannot hold becomes "?".
std::string encode_vehicle_file_text(std::string_view text);

// The characters of UTF-8 `text` that Windows-1252 cannot hold, each once, in the order they
// first appear (each as UTF-8). Text that is not UTF-8 is taken as Windows-1252: none.
std::vector<std::string> characters_outside_windows_1252(std::string_view text);

// The project file's text items (names, details) are Windows-1252 both ways: bytes to UTF-8
// whatever they hold, and UTF-8 to bytes as encode_vehicle_file_text.
std::string decode_windows_1252(std::string_view bytes);
inline std::string encode_windows_1252(std::string_view text)
{
    return encode_vehicle_file_text(text);
}

}  // namespace tavo
