# Without "cfg.pak" and without an animation pack: the plain logo and strip and the full main menu.
frames=640
shots="420 580"
input=title_and_menu.txt
prepare() { without cfg.pak; }
check()
{
    expect_match 420 312 24 obj/c_001_000.bmp
    expect_match 420 0 568 obj/c_001_001.bmp
    expect_cell 580 329 159 obj/c_002_000.bmp 0
    expect_cell 580 329 215 obj/c_002_003.bmp 0
    expect_cell 580 317 383 obj/c_002_009.bmp 0
}
