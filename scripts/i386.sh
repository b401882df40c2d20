# Sourced by test.sh: makes sure this machine runs 32-bit x86 programs, which
# Wine needs for the plug-in's tests. Some kernels run none ("32-bit emulation
# disabled"); there, qemu's user-mode emulator runs them, registered with
# binfmt_misc, whose entries the kernel tries before its own loaders.
#
# The emulator is qemu-user from bookworm-backports (qemu 10): under it a Wine
# process starts in about a second, where bookworm's own qemu-user-static
# (qemu 7.2) spends about a minute. Backports comes from the mirror the
# machine's own source for bookworm names; where there is none, or
# backports cannot be had from it, the run falls back to the latter.
#
# FORCE_I386_EMULATION=1 takes the emulated path even where the kernel runs
# them, to try it out; the registration made for it is removed again by
# release_i386_emulation.

i386_loader=/lib/ld-linux.so.2
binfmt=/proc/sys/fs/binfmt_misc
binfmt_entry=qemu-i386
i386_registered_here=""
emulator=""
backports=bookworm-backports
backports_list=/etc/apt/sources.list.d/$backports.sources

runs_i386() {
    "$i386_loader" --version >/dev/null 2>&1
}

# The version line ("qemu-i386 version 10.0.2 (...)") of the emulator behind
# the entry. qemu also takes its options from QEMU_* variables, so any i386
# program started with QEMU_VERSION set has that emulator print its own: the
# file the entry opened, even where a newer package has since replaced it.
registered_emulator_version() {
    QEMU_VERSION=1 "$i386_loader" 2>/dev/null | head -n 1
}

# The x.y.z of a version line; nothing from a line that is not qemu's.
version_number() {
    case $1 in
    # shellcheck disable=SC2086
    "qemu-i386 version "*) set -- $1 && echo "$3" ;;
    esac
}

# bookworm_backports_source FILE...: prints a deb822 source for
# bookworm-backports made from the first source of bookworm's main suite in
# the FILEs, apt's one-line lists (sources.list, *.list) or deb822 files
# (*.sources): the same URI and the same Signed-By, or none where it has none.
# Commented and disabled sources do not count. Fails when there is none.
bookworm_backports_source() {
    for file in "$@"; do
        [ -f "$file" ] || continue
        case $file in
        *.sources) found=$(awk "$deb822_bookworm" "$file") ;;
        *) found=$(awk "$one_line_bookworm" "$file") ;;
        esac
        [ -n "$found" ] || continue
        # The URI, then the Signed-By value, which may run over lines.
        printf '%s\n' "Types: deb" "URIs: $(echo "$found" | head -n 1)" "Suites: $backports" \
            "Components: main"
        signed_by=$(echo "$found" | tail -n +2)
        [ -z "$signed_by" ] || printf 'Signed-By: %s\n' "$signed_by"
        return 0
    done
    return 1
}

# "deb [options] URI SUITE COMPONENT..."; the options may hold signed-by=.
one_line_bookworm='
{ sub(/^[ \t]+/, "") }
/^#/ || !/^deb[ \t]/ { next }
{
    rest = substr($0, 4)
    options = ""
    if (rest ~ /^[ \t]*\[/) {
        close_at = index(rest, "]")
        if (close_at == 0) next
        options = substr(rest, index(rest, "[") + 1, close_at - index(rest, "[") - 1)
        rest = substr(rest, close_at + 1)
    }
    sub(/#.*/, "", rest)
    n = split(rest, field, /[ \t]+/)
    first = field[1] == "" ? 2 : 1
    if (field[first + 1] != "bookworm") next
    main = 0
    for (i = first + 2; i <= n; i++) if (field[i] == "main") main = 1
    if (!main) next
    print field[first]
    m = split(options, option, /[ \t]+/)
    for (i = 1; i <= m; i++) if (option[i] ~ /^signed-by=/) print substr(option[i], 11)
    exit
}'

# Stanzas of "Field: value" lines, apart by blank lines; a line that starts
# with a blank continues the field before it, as an inline key does.
deb822_bookworm='
function has(list, word,   n, i, w) {
    n = split(list, w, /[ \t]+/)
    for (i = 1; i <= n; i++) if (w[i] == word) return 1
    return 0
}
function flush(   n, u) {
    if (!done && has(types, "deb") && has(suites, "bookworm") && has(components, "main") &&
        tolower(enabled) != "no" && uris != "") {
        n = split(uris, u, /[ \t]+/)
        print (u[1] == "" ? u[2] : u[1])
        if (signed != "") print signed
        done = 1
    }
    types = uris = suites = components = enabled = signed = field = ""
}
/^#/ { next }
/^[ \t]*$/ { flush(); next }
/^[ \t]/ { if (field == "signed-by") signed = signed "\n" $0; next }
{
    colon = index($0, ":")
    field = tolower(substr($0, 1, colon - 1))
    value = substr($0, colon + 1)
    sub(/^[ \t]+/, "", value)
    sub(/[ \t]+$/, "", value)
    if (field == "types") types = value
    else if (field == "uris") uris = value
    else if (field == "suites") suites = value
    else if (field == "components") components = value
    else if (field == "enabled") enabled = value
    else if (field == "signed-by") signed = value
}
END { flush() }'

has_backports_source() {
    grep -qsE "^[^#]*\\b$backports\\b" /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources
}

# Sets emulator to the qemu-i386 this run registers: qemu-user from
# backports, installed unless qemu 9.1 or newer already is, else bookworm's
# qemu-user-static. Bookworm's qemu-user-static is removed in the same step,
# never upgraded: its backports version is a transitional package that pulls
# in qemu-user-binfmt, which registers emulators for every architecture.
ensure_emulator() {
    installed=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null || true)
    case $installed in
    *" installed "*)
        if dpkg --compare-versions "${installed##* }" ge 1:9.1; then
            emulator=/usr/bin/qemu-i386
            return 0
        fi
        ;;
    esac
    # Where qemu-user is tried from: a source that was "there", or one
    # "added" here, removed again should it not serve; none, no try.
    backports_source=""
    slow="bookworm's qemu-user-static, the slow one (qemu 7.2: about a minute to start each Wine process)"
    if has_backports_source; then
        backports_source=there
    elif backports_stanza=$(bookworm_backports_source /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources); then
        echo "32-bit programs: adding $backports to apt's sources ($backports_list), from the" \
            "mirror of this machine's source for bookworm ($(echo "$backports_stanza" | sed -n 's/^URIs: //p'));" \
            "apt takes from it only what is asked for by name"
        printf '%s\n' "$backports_stanza" | as_root tee "$backports_list" >/dev/null || return 1
        backports_source=added
    else
        echo "32-bit programs: apt has no source for bookworm's main suite, so no mirror to take" \
            "$backports from; falling back to $slow"
    fi
    if [ -n "$backports_source" ]; then
        echo "installing: qemu-user from $backports"
        as_root apt-get update
        # No recommends: qemu-user-binfmt would register every architecture.
        if as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            "qemu-user/$backports" qemu-user-static-; then
            emulator=/usr/bin/qemu-i386
            return 0
        fi
        if [ "$backports_source" = added ]; then
            as_root rm -f "$backports_list"
            echo "32-bit programs: removed the $backports source added above ($backports_list)," \
                "which did not serve"
        fi
        echo "32-bit programs: qemu-user cannot be had from $backports; falling back to $slow"
    fi
    ensure_packages qemu-user-static || return 1
    emulator=/usr/bin/qemu-i386-static
}

# The usual entry for i386 ELF executables and shared objects (e_machine 3,
# e_type 2 or 3). F opens the emulator now, so it is found from any mount
# namespace; P hands the program its own argv[0]. An entry whose emulator is
# older than $emulator, or answers nothing, is replaced.
register_i386_emulator() {
    [ -f "$binfmt/status" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt" || {
        echo "cannot mount binfmt_misc at $binfmt" >&2
        return 1
    }
    wanted=$("$emulator" --version | head -n 1)
    if [ -f "$binfmt/$binfmt_entry" ]; then
        as_root sh -c "echo 1 > $binfmt/$binfmt_entry"
        current=$(registered_emulator_version)
        number=$(version_number "$current")
        if [ -n "$number" ] && dpkg --compare-versions "$number" ge "$(version_number "$wanted")"; then
            return 0
        fi
        echo "32-bit programs: replacing the $binfmt_entry entry, whose emulator is" \
            "'${current:-one that does not answer}', with $emulator ('$wanted')"
        as_root sh -c "echo -1 > $binfmt/$binfmt_entry"
    fi
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf '%s' ":$binfmt_entry:M::$magic:$mask:$emulator:FP" |
        as_root tee "$binfmt/register" >/dev/null || {
        echo "cannot register $binfmt_entry with binfmt_misc" >&2
        return 1
    }
    i386_registered_here=yes
}

# ensure_i386_programs: returns when i386 programs run, natively or emulated;
# fails saying what is missing otherwise. Wine's packages must be installed.
ensure_i386_programs() {
    if [ ! -x "$i386_loader" ]; then
        echo "no $i386_loader: the i386 C library (libc6:i386, with wine32:i386) is missing" >&2
        return 1
    fi
    if [ "${FORCE_I386_EMULATION:-0}" = 1 ]; then
        echo "32-bit programs: emulating them, as FORCE_I386_EMULATION=1 asks"
    elif [ -f "$binfmt/$binfmt_entry" ]; then
        # The entry comes before the kernel's own loader.
        echo "32-bit programs: running them through the emulator registered as $binfmt_entry"
    elif runs_i386; then
        echo "32-bit programs: this kernel runs them natively"
        return 0
    else
        echo "32-bit programs: this kernel runs none ($i386_loader does not start);" \
            "emulating them with qemu-i386 registered with binfmt_misc"
    fi
    ensure_emulator || return 1
    register_i386_emulator || return 1
    if ! runs_i386; then
        echo "32-bit programs still do not run, not even through $binfmt/$binfmt_entry:" \
            "the Wine tests cannot run on this machine" >&2
        return 1
    fi
}

# describe_i386_programs: says what runs the Wine suite's 32-bit programs.
describe_i386_programs() {
    if [ -f "$binfmt/$binfmt_entry" ] && grep -qx enabled "$binfmt/$binfmt_entry"; then
        echo "32-bit programs run through $(registered_emulator_version)"
    else
        echo "32-bit programs run natively"
    fi
}

# release_i386_emulation: removes the entry when this run registered it only
# because FORCE_I386_EMULATION asked, leaving a native machine as it was.
release_i386_emulation() {
    if [ -n "$i386_registered_here" ] && [ "${FORCE_I386_EMULATION:-0}" = 1 ] &&
        [ -f "$binfmt/$binfmt_entry" ]; then
        as_root sh -c "echo -1 > $binfmt/$binfmt_entry"
        echo "32-bit programs: removed the forced $binfmt_entry registration"
    fi
}
