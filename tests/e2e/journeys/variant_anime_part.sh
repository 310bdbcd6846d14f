# "cfg.pak" and the partial animation pack: the full pack counts as present, so the title shows
# the complete edition's logo and the strip of the pack with "cfg.pak"; the extras menu gains the
# anime gallery and moves the music room down a row.
frames=700
shots="420 540 640"
input=title_and_extras.txt
prepare() { with anime-part; }
check()
{
    expect_match 420 312 24 obj/c_003_001.bmp
    expect_match 420 0 568 obj/c_003_003.bmp
    expect_no_match 420 312 24 obj/c_001_000.bmp
    expect_match 540 312 24 obj/c_003_001.bmp --dim 76 --tolerance 6
    expect_cell 540 329 215 obj/c_002_003.bmp 0
    expect_cell 640 334 156 obj/c_002_005.bmp 0
    expect_cell 640 334 270 obj/c_003_004.bmp 0
    expect_cell 640 334 326 obj/c_002_007.bmp 0
}
