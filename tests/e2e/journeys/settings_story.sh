# The settings screen opened from the story's panel: over the dimmed story, its sound page turns
# the story's music down to nothing while it plays, and the voice down to 30, heard when the panel
# replays the line's voice; "cfg.sav" holds the clicked values.
frames=2660
shots="900 1290 1750 1820 2310"
# The place in the sound file of a frame (the file starts about a second before the first frame).
at() { awk -v f="$1" -v d="${2:-0}" 'BEGIN { printf "%.3f", f / 60 + 1 + d }'; }
# The time the sound between two places is louder than the part of full scale given.
loud()
{
    local out
    out=$(e2e_sound --from "$1" --to "$2" --threshold "$3" || true)
    echo "$out" >&2
    awk '{ for (i = 1; i < NF; ++i) if ($i == "loud") print $(i + 1) }' <<< "$out"
}
check()
{
    # The line, then the sound page over the dimmed story: music at 80, then at 0.
    expect_cell 900 706 439 obj/h_001_000.bmp 0
    expect_no_match 900 253 10 obj/i_000_002.bmp
    expect_cell 1290 253 10 obj/i_000_002.bmp 2
    expect_match 1290 343 191 obj/i_004_001.bmp
    expect_no_match 1290 352 191 obj/i_004_001.bmp
    expect_no_match 1750 280 191 obj/i_004_001.bmp
    expect_match 1750 334 323 obj/i_004_001.bmp
    # Back in the story with its text window; then the voice bar at 30.
    expect_no_match 1820 253 10 obj/i_000_002.bmp
    expect_cell 1820 706 439 obj/h_001_000.bmp 0
    expect_match 2310 280 323 obj/i_004_001.bmp
    expect_no_match 2310 307 323 obj/i_004_001.bmp
    expect_exit 0
    expect_ran_to_limit

    local before after voice_full voice_low
    # (The windows keep clear of the buttons' own hover and press sounds, except the voice
    # button's, which both voice windows hold.)
    before=$(loud "$(at 1060 0.3)" "$(at 1280 -0.3)" 0.05)
    after=$(loud "$(at 1520)" "$(at 1700)" 0.05)
    voice_full=$(loud "$(at 1841 -0.5)" "$(at 2050)" 0.1)
    voice_low=$(loud "$(at 2401 -0.5)" "$(at 2620)" 0.1)
    awk -v b="$before" -v a="$after" 'BEGIN { exit !(b > 1.0 && a < 0.1) }' ||
        e2e_fail "the music was loud for $before s at 80 and $after s at 0"
    awk -v f="$voice_full" -v l="$voice_low" 'BEGIN { exit !(f > 0.3 && l < f * 0.5) }' ||
        e2e_fail "the voice was loud for $voice_full s at 100 and $voice_low s at 30"

    local store
    store=$("$(dirname "$make_content")/zt-store" dump "$work/save/cfg.sav") || e2e_fail "cannot read cfg.sav"
    grep -q '"8": 30,' <<< "$store" || e2e_fail "cfg.sav lacks the voice volume 30: $store"
    if grep -q '"6": ' <<< "$store"; then e2e_fail "cfg.sav keeps a music volume: $store"; fi
}
