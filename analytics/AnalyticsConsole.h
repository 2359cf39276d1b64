/*
 * Holds the fixed texts of the console lines as constants, so that the code which prints them
 * shares one spelling. A text that ends in a colon and a space, or in a space alone, is a prefix
 * for a value; the others are complete lines. Emoji, language and trailing spaces belong to the
 * text.
 */
#pragma once

// The console lines of the recorder and the dashboards, byte for byte, in one table.
namespace mirvok::console {

inline constexpr const char* kFontUsageWriteError = "fontUsage write error: ";
// Differs from kErrorFetchingDocument only by the leading mark, so the two cannot be swapped
// without changing the output.
inline constexpr const char* kErrorFetchingDocumentMark = "❌ Error fetching document: ";
inline constexpr const char* kFirstOpenExists = "📌 First open already exists: ";
inline constexpr const char* kFirstOpenSaved = "✅ First open saved successfully";
inline constexpr const char* kFirstOpenSaveError = "❌ Error saving first_open: ";
// Swedish: the document does not exist, a new one is being created.
inline constexpr const char* kUserDocumentMissing =
    "⚠️ Dokumentet existerar inte, skapar nytt dokument...";
inline constexpr const char* kFirstOpenCreated = "✅ First open saved in new document";
inline constexpr const char* kFirstOpenCreateError = "❌ Error creating document: ";
inline constexpr const char* kFirstPicExists = "📌 First pic already exists: ";
inline constexpr const char* kFirstPicSaveError = "❌ Error saving pic_added: ";
inline constexpr const char* kFirstPicSaved = "✅ First pic saved successfully";
inline constexpr const char* kFirstSaveExists = "📌 First save already exists: ";
inline constexpr const char* kFirstSaveSaveError = "❌ Error saving save_mirvok: ";
inline constexpr const char* kFirstSaveSaved = "✅ First save saved successfully";
inline constexpr const char* kFirstExportExists = "📌 First export already exists: ";
inline constexpr const char* kFirstExportSaveError = "❌ Error saving export: ";

inline constexpr const char* kTodayString = "todayString ";
// Swedish for today's revenue; the amount follows the colon.
inline constexpr const char* kTodayRevenue = "Dagens revenue (USD): ";
// Swedish: no revenue was found for today. A complete line, with no value after it.
inline constexpr const char* kNoRevenueToday = "Ingen revenue hittades för idag";
inline constexpr const char* kNothingToPrepare = "Noting to prep";
inline constexpr const char* kDontShow = "Dont show";
inline constexpr const char* kErrorFetchingDocument = "Error fetching document: ";
inline constexpr const char* kPromoters = "Promoters: ";
inline constexpr const char* kNeutral = "Neutral: ";
inline constexpr const char* kDetractors = "Detractors: ";
inline constexpr const char* kNps = "NPS: ";

}  // namespace mirvok::console
