#!/bin/sh
# The bookworm-backports source test.sh would add, derived from apt's sources
# as a machine may have them: one-line lists and deb822 files, commented,
# disabled, with options, or with no source for bookworm at all.
set -u
. "$(dirname "$0")/../scripts/i386.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

# check NAME EXPECTED FILE...: EXPECTED is the stanza, or "none".
check() {
    name=$1 expected=$2
    shift 2
    if got=$(bookworm_backports_source "$@"); then :; else got=none; fi
    if [ "$got" != "$expected" ]; then
        echo "FAILED [$name]: got"
        echo "$got"
        echo "expected"
        echo "$expected"
        failures=$((failures + 1))
    fi
}
stanza() {
    printf '%s\n' "Types: deb" "URIs: $1" "Suites: bookworm-backports" "Components: main"
    [ $# -lt 2 ] || printf 'Signed-By: %s\n' "$2"
}

cat >"$root/plain.list" <<'END'
deb http://mirror.example.org/debian bookworm main contrib
END
check "one-line source" "$(stanza http://mirror.example.org/debian)" "$root/plain.list"

cat >"$root/sources.list" <<'END'
# deb http://commented.example/debian bookworm main
deb-src http://source.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
deb http://contrib-only.example/debian bookworm contrib
  deb [arch=amd64 signed-by=/usr/share/keyrings/office.gpg] http://apt.office.lan/debian/ bookworm main # office mirror
deb http://later.example/debian bookworm main
END
check "one-line, commented and with signed-by" \
    "$(stanza http://apt.office.lan/debian/ /usr/share/keyrings/office.gpg)" "$root/sources.list"

cat >"$root/debian.sources" <<'END'
# Disabled for now
Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb deb-src
URIs: http://cache.lan:3142/debian http://second.example/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://later.example/debian
Suites: bookworm
Components: main
END
check "deb822 with another URI" \
    "$(stanza http://cache.lan:3142/debian /usr/share/keyrings/debian-archive-keyring.gpg)" \
    "$root/debian.sources"

cat >"$root/inline.sources" <<'END'
Types: deb
URIs: http://snapshot.example/archive/debian/20261201T000000Z
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----
END
check "deb822 with an inline key" "$(stanza http://snapshot.example/archive/debian/20261201T000000Z "
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD3K87ZM18gzyQZJD+w
 -----END PGP PUBLIC KEY BLOCK-----")" "$root/inline.sources"

cat >"$root/trixie.sources" <<'END'
Types: deb
URIs: http://mirror.example.org/debian
Suites: trixie
Components: main
END
printf '%s\n' '# deb http://mirror.example.org/debian bookworm main' >"$root/commented.list"
check "no source for bookworm" none "$root/trixie.sources" "$root/commented.list" "$root/missing.list"
check "the first file with one wins" "$(stanza http://mirror.example.org/debian)" \
    "$root/trixie.sources" "$root/plain.list" "$root/debian.sources"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
