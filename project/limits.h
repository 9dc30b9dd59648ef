// Limits of the project editor and of the analysis model, in one place. The editor holds to the
// smaller ones; the model's are the fixed table bounds, and a project that exceeds one is an
// input file of invalid format.
#pragma once

namespace tavo {

// Project editor.
inline constexpr int kEditorMaxSpans = 6;
inline constexpr int kEditorMaxRingsPerSpan = 6;
inline constexpr int kEditorMinShapePoints = 3;  // points of a user-defined arch shape
inline constexpr int kEditorMaxShapePoints = 20;
inline constexpr int kEditorMaxFillProfilePoints = 20;
inline constexpr int kEditorMaxVehicles = 20;
inline constexpr int kEditorMaxLoadCases = 20;
inline constexpr int kEditorMaxVehiclesPerLoadCase = 6;
inline constexpr int kEditorMaxSupportBlocks = 100;  // blocks of one abutment or pier

// Analysis model.
inline constexpr int kModelMaxSpans = 8;  // without the right abutment's pass
inline constexpr int kModelMaxRingsPerSpan = 7;
inline constexpr int kModelMaxJointsPerRing = 161;  // per span, support blocks included
// A ring's blocks plus the blocks of the support at its start stay below this, as the editor
// checks: with the span's end block the ring's row of the block tables then fits 0..160.
inline constexpr int kModelRingAndSupportBlockLimit = 160;
inline constexpr int kModelMaxColumns = 7889;       // programme columns, numbered 0..7889
inline constexpr int kModelMaxLoadCases = 20;
inline constexpr int kModelMaxVehicles = 20;
inline constexpr int kModelMaxVehiclesPerLoadCase = 6;  // as the file format allows
inline constexpr int kModelMaxAxlesPerVehicle = 20;
inline constexpr int kModelMaxAxleLoadsPerLoadCase = 120;
inline constexpr int kModelMaxChangeRecords = 1000;  // per-block advanced-characteristics changes
inline constexpr int kModelMaxFillProfilePoints = 20;
inline constexpr int kModelMaxCrushingIterations = 100;

}  // namespace tavo
