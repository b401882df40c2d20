# Sourced by build.sh and test.sh: installs what a fresh Debian machine lacks.
# Needs root (or sudo) only when something is missing.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "need root to run: $*" >&2
        return 1
    fi
}

# ensure_packages PACKAGE...: apt-get installs those not installed yet.
ensure_packages() {
    missing=""
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        case $status in
        *" installed") ;;
        *) missing="$missing $package" ;;
        esac
    done
    [ -z "$missing" ] && return 0
    echo "installing:$missing"
    case $missing in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
        ;;
    esac
    as_root apt-get update
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

# ensure_locale NAME: generates a glibc locale such as ja_JP.UTF-8 if missing.
ensure_locale() {
    wanted=$(echo "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
    if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$wanted"; then
        return 0
    fi
    echo "generating locale $1"
    as_root localedef -i "${1%%.*}" -f "${1#*.}" "$1"
}
