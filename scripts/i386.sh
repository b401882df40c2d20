# Sourced by test.sh: makes sure this machine runs 32-bit x86 programs, which
# Wine needs for the plug-in's tests. Some kernels run none ("32-bit emulation
# disabled"); there, qemu-user-static runs them, registered with binfmt_misc,
# whose entries the kernel tries before its own loaders.
#
# FORCE_I386_EMULATION=1 takes the emulated path even where the kernel runs
# them, to try it out; the registration made for it is removed again by
# release_i386_emulation.

i386_loader=/lib/ld-linux.so.2
binfmt=/proc/sys/fs/binfmt_misc
binfmt_entry=qemu-i386
i386_registered_here=""

runs_i386() {
    "$i386_loader" --version >/dev/null 2>&1
}

# The usual entry for i386 ELF executables and shared objects (e_machine 3,
# e_type 2 or 3). F opens the emulator now, so it is found from any mount
# namespace; P hands the program its own argv[0].
register_i386_emulator() {
    [ -f "$binfmt/status" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt" || {
        echo "cannot mount binfmt_misc at $binfmt" >&2
        return 1
    }
    if [ -f "$binfmt/$binfmt_entry" ]; then
        as_root sh -c "echo 1 > $binfmt/$binfmt_entry"
        return 0
    fi
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    printf '%s' ":$binfmt_entry:M::$magic:$mask:/usr/bin/qemu-i386-static:FP" |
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
        echo "32-bit programs: running them through qemu-user-static, as FORCE_I386_EMULATION=1 asks"
    elif [ -f "$binfmt/$binfmt_entry" ] && grep -qx enabled "$binfmt/$binfmt_entry" && runs_i386; then
        echo "32-bit programs: running them through the emulator already registered as $binfmt_entry"
        return 0
    elif runs_i386; then
        echo "32-bit programs: this kernel runs them natively"
        return 0
    else
        echo "32-bit programs: this kernel runs none ($i386_loader does not start);" \
            "running them through qemu-user-static registered with binfmt_misc (slow: minutes per Wine process)"
    fi
    ensure_packages qemu-user-static
    register_i386_emulator || return 1
    if ! runs_i386; then
        echo "32-bit programs still do not run, not even through $binfmt/$binfmt_entry:" \
            "the Wine tests cannot run on this machine" >&2
        return 1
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
