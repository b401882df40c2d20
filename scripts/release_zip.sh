#!/bin/sh
# release_zip.sh ZIP SOURCE_DIR ENTRY=FILE...
#
# Writes a release zip: each FILE, in the order given, as the entry ENTRY (a
# path inside the zip, with / between folders); a FILE named LICENSE gets CR
# LF line ends for Windows' Notepad. The zip is
# the same bytes from any clone, at any path, in any time zone: every entry is
# dated SOURCE_DATE_EPOCH when it is set, else the date of the commit in
# SOURCE_DIR, in UTC, and holds nothing of the file system but the bytes.
# Entries are deflated by gzip (its stream, less header and trailer, is what a
# zip entry holds), whose trailer also gives the CRC-32.
set -eu
zip=$1
source_dir=$2
shift 2

earliest=315532800  # 1980-01-01, the earliest date a zip entry can hold
epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ]; then
    # A clone owned by another user than the one building is still ours to read.
    epoch=$(git -c safe.directory="*" -C "$source_dir" log -1 --format=%ct 2>/dev/null) || epoch=""
fi
if [ -z "$epoch" ]; then
    epoch=$earliest
    echo "release_zip.sh: no SOURCE_DATE_EPOCH and no commit to date the zip by; dating it 1980-01-01" >&2
fi
[ "$epoch" -ge "$earliest" ] || epoch=$earliest
utc() { date -u -d "@$epoch" "+$1"; }
year=$(utc %Y) month=$(utc %m) day=$(utc %d) hour=$(utc %H) minute=$(utc %M) second=$(utc %S)
dos_time=$((${hour#0} << 11 | ${minute#0} << 5 | ${second#0} / 2))
dos_date=$(((year - 1980) << 9 | ${month#0} << 5 | ${day#0}))

# Little-endian integers as bytes.
byte() { printf "\\$(printf %03o $(($1 & 255)))"; }
le16() { byte "$1"; byte $(($1 >> 8)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }

# What an entry's local and central headers share: version 2.0 needed, no
# flags, deflated, the DOS date, CRC-32, sizes and lengths. Then its "UT"
# extra field: the date again as Unix time, exact to the second and free of
# time zones.
common() {
    le16 20; le16 0; le16 8; le16 "$dos_time"; le16 "$dos_date"
    le32 "$crc"; le32 "$packed"; le32 "$size"; le16 ${#entry}; le16 9
}
extra() { le16 0x5455; le16 5; byte 1; le32 "$epoch"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/central"
offset=0
entries=0

for pair in "$@"; do
    entry=${pair%%=*}
    file=${pair#*=}
    if [ "$(basename "$file")" = LICENSE ]; then
        sed 's/\r*$/\r/' "$file" >"$scratch/data"
    else
        cp "$file" "$scratch/data"
    fi
    size=$(wc -c <"$scratch/data")
    gzip -n -9 -c <"$scratch/data" >"$scratch/data.gz"
    gz_size=$(wc -c <"$scratch/data.gz")
    packed=$((gz_size - 18))
    crc=$(od -An -tu4 --endian=little -j $((gz_size - 8)) -N 4 "$scratch/data.gz" | tr -d ' ')

    {
        le32 0x04034b50
        common
        printf '%s' "$entry"
        extra
        tail -c +11 "$scratch/data.gz" | head -c "$packed"
    } >>"$scratch/zip"
    {
        le32 0x02014b50
        le16 20  # made by MS-DOS-compatible 2.0: no Unix owners or modes
        common
        le16 0; le16 0; le16 0; le32 0; le32 "$offset"
        printf '%s' "$entry"
        extra
    } >>"$scratch/central"
    offset=$(wc -c <"$scratch/zip")
    entries=$((entries + 1))
done

central_size=$(wc -c <"$scratch/central")
{
    cat "$scratch/central"
    le32 0x06054b50; le16 0; le16 0; le16 "$entries"; le16 "$entries"
    le32 "$central_size"; le32 "$offset"; le16 0
} >>"$scratch/zip"
mv "$scratch/zip" "$zip"
