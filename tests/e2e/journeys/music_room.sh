# The music room over the title backdrop, without heard tracks, and the way back to the menu.
frames=900
shots="610 720 860"
check()
{
    expect_exit 0
    expect_cell 610 334 270 obj/c_002_007.bmp 0
    expect_match 720 260 496 obj/g_001_000.bmp --from 260 0 40 104
    expect_match 720 278 23 obj/g_000_000.bmp
    expect_cell 720 744 528 obj/g_002_005.bmp 0
    expect_cell 720 416 528 obj/g_002_000.bmp 0
    expect_match 720 201 530 obj/g_004_000.bmp
    expect_match 720 242 530 obj/g_004_000.bmp
    expect_no_match 720 24 104 obj/g_003_000.bmp --from 0 0 352 22
    expect_cell 860 348 272 obj/c_002_004.bmp 0
    expect_no_match 860 260 496 obj/g_001_000.bmp --from 260 0 40 104
}
