# The replay gallery from the title's extras menu with the first two scenes seen: a pick replays
# the prologue through the game mode (settings items 18 and 19 name it) and its end comes back to
# the gallery as it was left.
frames=1400
shots="730 775 830 1390"
prepare()
{
    mkdir -p "$work/save"
    "$(dirname "$probe")/zt-store" set "$work/save/cfg.sav" 2000 100 1=1 2=1 3=1 4=1 6=80 7=100 8=100 \
        9=100 10=100 11=100 12=100 13=100 50=1 51=1 || e2e_fail "cannot write the settings"
}
check()
{
    expect_exit 0
    # The replay view: its caption and header label, the replay mode pressed, two scenes unlocked
    # and the third (ending A) a mosaic.
    expect_match 730 278 23 obj/e_000_001.bmp
    expect_cell 730 628 545 obj/e_003_012.bmp 2
    expect_match 730 8 82 obj/small/bg/bg_002.bmp
    expect_match 730 168 82 obj/small/bg/bg_005.bmp
    expect_no_match 730 328 82 obj/small/ev/ev_002.bmp
    # 2 of 4 scenes: 50 percent.
    expect_match 730 156 563 obj/e_005_012.bmp
    expect_match 730 166 563 obj/e_005_007.bmp
    # The replay has left the gallery...
    expect_no_match 775 278 23 obj/e_000_001.bmp
    # ...to play the prologue from its background, up to the line that ends its replay range...
    expect_match 830 560 60 bg/bg_002.bmp --from 560 60 200 120
    # ...and come back to it.
    expect_match 1390 278 23 obj/e_000_001.bmp
    expect_match 1390 8 82 obj/small/bg/bg_002.bmp
    expect_cell 1390 628 545 obj/e_003_012.bmp 2
    # The pick named category 0, replay point 1 (the settings are written when the game ends).
    local dump
    dump=$("$(dirname "$probe")/zt-store" dump "$work/save/cfg.sav") || e2e_fail "no settings written"
    echo "$dump" | grep -q '"19": 1,' || e2e_fail "settings item 19 is not the prologue's replay point"
}
