# The anime gallery, offered by the title menu with the partial animation pack: every scene of
# "pt\animeview1.txt" unlocked whatever the settings hold, no header, the anime mode pressed; the
# help caption of the CG mode button fades in under the pointer.
frames=820
shots="730 800"
prepare() { with anime-part; }
check()
{
    expect_exit 0
    expect_match 730 184 22 obj/e_007_000.bmp
    expect_cell 730 680 545 obj/e_007_001.bmp 2
    expect_cell 730 576 545 obj/e_003_011.bmp 0
    expect_match 730 8 82 obj/small/ev/mov_001.bmp
    expect_match 730 168 82 obj/small/bg/bg_005.bmp
    expect_match 730 320 64 obj/e_001_000.bmp
    expect_no_match 730 18 544 obj/e_004_000.bmp --from 0 0 100 10 --min-alpha 200
    expect_match 800 224 512 obj/e_006_000.bmp --min-alpha 200 --tolerance 40
}
