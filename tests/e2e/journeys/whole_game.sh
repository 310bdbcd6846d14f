# The whole game in one walk (see whole_game.txt): logos, title, menu, the settings, the story with
# a save on the way, the first choice, the counter, the first ending with its credits, the boot
# scene again, the saved slot loaded, the other choice and ending, and quit with the question.
# The data folder has the partial animation pack (so the title offers the anime gallery). The save
# folder holds only settings, with the ending's skip allowed: the credits run for minutes.
frames=5000
choice1=$(shots_between 1570 1650 10) choice2=$(shots_between 2730 2830 10)
shots="90 280 600 780 1240 1330 $choice1 2470 $choice2 3460"
prepare()
{
    with anime-part
    mkdir -p "$work/save"
    "$(dirname "$probe")/zt-store" set "$work/save/cfg.sav" 2000 100 1=1 2=1 3=1 4=1 6=80 7=100 8=100 \
        9=100 10=100 11=100 12=100 13=100 17=1 || e2e_fail "cannot write the settings"
}
check()
{
    # The two logos; the title's menu (the complete edition's logo, darkened).
    expect_match 90 0 0 obj/a_000_000.bmp
    expect_match 280 0 0 obj/b_000_000.bmp
    expect_cell 600 329 159 obj/c_002_000.bmp 0
    expect_match 600 312 24 obj/c_003_001.bmp --dim 76 --tolerance 6
    # The mouse page with the save screen chosen for the right click.
    expect_cell 780 288 274 obj/i_003_002.bmp 2
    # The save screen over the story: its save header; the saved slot's thumbnail.
    expect_match 1240 292 32 obj/d_001_000.bmp
    expect_match 1330 292 32 obj/d_001_000.bmp
    # The choice, both times: its two rows.
    expect_match_in "$choice1" 158 149 obj/h_003_000.bmp --min-alpha 200 --tolerance 24
    expect_match_in "$choice1" 158 187 obj/h_003_001.bmp --min-alpha 200 --tolerance 24
    expect_match_in "$choice2" 158 149 obj/h_003_000.bmp --min-alpha 200 --tolerance 24
    # The load page from the title.
    expect_match 2470 292 32 obj/d_001_001.bmp
    expect_exit 0
    expect_ended_early
}
