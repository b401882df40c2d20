// The reading rule as a table of byte strings and the frame numbers they give,
// checked natively against the reader and under Wine through the built plug-in.
#pragma once

#include <cstdint>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

using Entries = std::vector<int32_t>;

struct ReadCase {
    std::string name;
    std::string bytes;
    Entries expected;
};

inline std::string Bytes(const char* text, size_t size)
{
    return std::string(text, size);
}

inline const ReadCase byteCases[] = {
    {"lf", "10\n20\n30\n", {10, 20, 30}},
    {"crlf", "10\r\n20\r\n30\r\n", {10, 20, 30}},
    {"lone_cr", "10\r20\r30\r", {10, 20, 30}},
    {"mixed_line_ends", "1\r\n2\n3\r4", {1, 2, 3, 4}},
    {"cr_cr_lf", "5\r\r\n6", {5, 6}},
    {"last_line_without_end", "10\n20", {10, 20}},
    {"empty_file", "", {}},
    {"only_line_ends", "\n\r\n\r", {}},
    {"blank_lines_between", "10\n\n\n20\n\n", {10, 20}},
    {"any_order_and_duplicates", "30\n10\n30\n", {30, 10, 30}},
    {"nine_characters", "      123\n", {123}},
    {"ten_characters", "123abcdefg\n", {123}},
    {"eight_blanks_then_number", "        42\n", {42}},
    {"seven_blanks_then_number", "       123\n", {123}},
    {"blank_kinds", " \t\v\f9\n", {9}},
    {"trailing_text", "  42abc\n", {42}},
    {"negative", "-7\n", {-7}},
    {"plus", "+5\n", {5}},
    {"hex_prefix", "0x1F\n", {0}},
    {"exponent", "1e3\n", {1}},
    {"second_number_ignored", "12 34\n", {12}},
    {"zero", "0\n", {0}},
    {"leading_zeros", "0000000000000000000042\n", {42}},
    {"text_line", "abc\n7\n", {7}},
    {"blanks_only", "   \t\n7\n", {7}},
    {"sign_alone", "+\n-\n- 5\n--5\n+-5\n7\n", {7}},
    {"full_width_space", "\x81\x40" "5\n7\n", {7}},
    {"full_width_digits", "\x82\x54\x82\x55\n7\n", {7}},
    {"int32_max", "2147483647\n", {INT32_MAX}},
    {"int32_min", "-2147483648\n", {INT32_MIN}},
    {"above_int32_max", "2147483648\n1\n", {1}},
    {"below_int32_min", "-2147483649\n1\n", {1}},
    {"far_too_large", "99999999999999999999999\n1\n", {1}},
    {"byte_order_mark", "\xEF\xBB\xBF" "5\n6\n", {5, 6}},
    {"byte_order_mark_alone", "\xEF\xBB\xBF", {}},
    {"byte_order_mark_not_at_start", "5\n\xEF\xBB\xBF" "6\n7", {5, 7}},
    {"half_byte_order_mark", "\xEF\xBB" "7\n8\n", {8}},
    {"ctrl_z_ends_input", "1\n2\n\x1A" "3\n", {1, 2}},
    {"ctrl_z_ends_line", "12\x1A" "34\n", {12}},
    {"ctrl_z_at_start", "\x1A" "1\n", {}},
    {"nul_after_number", Bytes("4\0" "2\n", 4), {4}},
    {"nul_before_number", Bytes("\0" "42\n7\n", 6), {7}},
    {"nul_line", Bytes("1\n\0\n2", 5), {1, 2}},
    {"long_blank_prefix", std::string(100000, ' ') + "42\n7\n", {42, 7}},
    {"long_text_after_number", "42" + std::string(100000, 'x') + "\n7\n", {42, 7}},
    {"long_number", std::string(5000, '9') + "\n7\n", {7}},
    {"long_zero_prefix", std::string(5000, '0') + "13\n", {13}},
    // Runs of lines of one length, then lines that break the run in each way.
    {"lines_change_length", "123456\n654321\n12345\n1234567\n12345678\n123456789\n99999999\n1\n",
     {123456, 654321, 12345, 1234567, 12345678, 123456789, 99999999, 1}},
    {"run_then_other_line_end", "123456\n654321\r\n111111\r222222\r\n333333\n444444",
     {123456, 654321, 111111, 222222, 333333, 444444}},
    {"run_then_text_in_place_of_end", "123456\n654321\n12345x\n123456 \n1234567\n",
     {123456, 654321, 12345, 123456, 1234567}},
    {"run_then_ctrl_z_in_place_of_end", "123456\n654321\n111111\x1A\n222222\n", {123456, 654321, 111111}},
    {"run_then_sign_and_blank", "123456\n-23456\n 23456\n123456\n", {123456, -23456, 23456, 123456}},
    // A UTF-16 mark counts only as the first two bytes.
    {"utf16_mark_inside_bytes", "5\n\xFF\xFE" "6\n7", {5, 7}},
    {"utf16_mark_inside_bytes_be", "5\n\xFE\xFF" "6\n7", {5, 7}},
    {"starts_with_ff_alone", "\xFF" "5\n6\n", {6}},
    {"starts_with_fe_alone", "\xFE" "5\n6\n", {6}},
    {"starts_with_ff_then_line_end", "\xFF\n5\n", {5}},
    {"starts_with_ff_ff", "\xFF\xFF" "5\n6", {6}},
};

// Lists in UTF-16, each read once little-endian (FF FE) and once big-endian
// (FE FF), with `after` appended to the bytes.
struct Utf16Case {
    const char* name;
    std::u16string text;
    std::string after;
    Entries expected;
};

inline const Utf16Case utf16Cases[] = {
    {"lines", u"10\n20\n30\n", "", {10, 20, 30}},
    // As Windows PowerShell 5.1 writes a list with > or Out-File.
    {"powershell", u"120\r\n450\r\n900\r\n\r\n", "", {120, 450, 900}},
    {"crlf_and_lone_cr", u"10\r\n20\r30\r\n-4\r", "", {10, 20, 30, -4}},
    {"last_line_without_end", u"7\n8", "", {7, 8}},
    {"mark_alone", u"", "", {}},
    {"blanks_signs_and_text", u" \t\v\f+5\n  42abc\n12 34\nabc\n-\n", "", {5, 42, 12}},
    // The reader's 4 KiB buffer ends between the 3 and the 4.
    {"digits_across_refill", std::u16string(2045, u' ') + u"1234\n5", "", {1234, 5}},
    {"ctrl_z_ends_input", u"1\n2\x1A" u"3\n", "", {1, 2}},
    {"full_width_digits", u"\uFF15\uFF16\n7\n", "", {7}},
    {"ideographic_space", u"\u3000" u"5\n7\n", "", {7}},
    // Units whose one byte alone would be a digit, a blank or a line end.
    {"units_above_ascii", u"\u0135\n\u3031\u0A0D\u0D0A" u"9\n\u0120" u"8\n6", "", {6}},
    // Units whose two bytes, little- or big-endian, look like "12" and LF: a
    // line read eight bytes at a time would take them for a number.
    {"units_like_a_plain_line", u"\u3231\n5\n\u3132\u0A00" u"6\n7\n8\n", "", {5, 7, 8}},
    {"nul_unit", std::u16string(u"\0" u"42\n7\n", 6), "", {7}},
    {"second_mark", u"\uFEFF" u"5\n6\n", "", {6}},
    {"odd_last_byte", u"1\n2", "3", {1, 2}},
    {"odd_byte_after_line_end", u"1\n", "3", {1}},
    {"int32_limits", u"2147483647\n-2147483648\n2147483648\n1\n", "", {INT32_MAX, INT32_MIN, 1}},
};

inline std::string Utf16(const std::u16string& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        char low = static_cast<char>(unit & 0xFF);
        char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

inline std::vector<ReadCase> AllReadCases()
{
    std::vector<ReadCase> cases(std::begin(byteCases), std::end(byteCases));
    for (const Utf16Case& c : utf16Cases) {
        for (bool littleEndian : {true, false}) {
            cases.push_back({std::string(littleEndian ? "utf16le_" : "utf16be_") + c.name,
                             Utf16(c.text, littleEndian) + c.after, c.expected});
        }
    }
    return cases;
}

// The reading rule's whole table. Fed to the scanner in small blocks, it also
// splits every mark, code unit and line end across a refill.
inline const std::vector<ReadCase> readCases = AllReadCases();
