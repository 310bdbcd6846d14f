# The demo as built ("cfg.pak", no animation pack): the plain logo and strip; the extras menu
# holds the CG, replay and music buttons, the music room in the third row.
frames=700
shots="420 540 640"
input=title_and_extras.txt
check()
{
    expect_match 420 312 24 obj/c_001_000.bmp
    expect_match 420 0 568 obj/c_001_001.bmp
    expect_cell 540 329 159 obj/c_002_000.bmp 0
    expect_cell 640 334 156 obj/c_002_005.bmp 0
    expect_cell 640 334 215 obj/c_002_006.bmp 0
    expect_cell 640 334 270 obj/c_002_007.bmp 0
    expect_no_match 640 334 270 obj/c_003_004.bmp --from 0 0 192 40
}
