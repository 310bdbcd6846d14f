# The settings screen opened from the title menu: the tabs slide in over the darkened backdrop,
# every page opens through its tab, the clicked values are stored at once, and the last tab
# brings the title menu back; at the end "cfg.sav" holds the clicked values.
frames=1200
shots="650 690 730 790 880 920 980 1040 1150"
check()
{
    # The tabs at home.
    expect_cell 650 26 6 obj/i_000_000.bmp 0
    expect_cell 650 700 6 obj/i_000_006.bmp 0
    # The system page, its tab pressed.
    expect_cell 690 26 6 obj/i_000_000.bmp 2
    expect_cell 690 285 184 obj/i_002_000.bmp 0
    expect_cell 690 285 272 obj/i_002_002.bmp 0
    # The mouse page shows the stored right-click action (0) pressed.
    expect_cell 730 285 184 obj/i_003_000.bmp 2
    expect_cell 730 285 316 obj/i_003_003.bmp 0
    # The sound page before and after its clicks: music 80 -> 90 -> 60, voice 100 -> 90.
    expect_cell 790 261 191 obj/i_004_002.bmp 0
    expect_match 790 343 191 obj/i_004_001.bmp
    expect_no_match 790 352 191 obj/i_004_001.bmp
    expect_match 880 325 191 obj/i_004_001.bmp
    expect_no_match 880 334 191 obj/i_004_001.bmp
    expect_match 880 352 323 obj/i_004_001.bmp
    expect_no_match 880 361 323 obj/i_004_001.bmp
    # The text page with the stored speed (1); the screen page windowed, effects on.
    expect_cell 920 409 184 obj/i_005_001.bmp 2
    expect_cell 920 333 184 obj/i_005_000.bmp 0
    expect_cell 980 447 186 obj/i_006_001.bmp 2
    expect_cell 980 333 186 obj/i_006_000.bmp 0
    expect_cell 980 333 274 obj/i_006_005.bmp 2
    # Over the title there is nothing to save: the save button is disabled, load is offered.
    expect_no_match 1040 326 184 obj/i_007_000.bmp --from 0 0 148 36
    expect_cell 1040 326 228 obj/i_007_001.bmp 0
    # The title menu is back.
    expect_cell 1150 330 326 obj/c_002_008.bmp 0
    expect_exit 0
    expect_ran_to_limit

    local store
    store=$("$(dirname "$make_content")/zt-store" dump "$work/save/cfg.sav") || e2e_fail "cannot read cfg.sav"
    for item in '"3": 2,' '"6": 60,' '"8": 90,' '"14": 3'; do
        grep -q "$item" <<< "$store" || e2e_fail "cfg.sav lacks $item: $store"
    done
    if grep -q '"1": ' <<< "$store"; then e2e_fail "the screen effects are still on: $store"; fi
}
