# The hover sound: nothing is heard until the pointer enters a menu button, then one short blip.
frames=760
shots="640"
check()
{
    expect_exit 0
    expect_cell 640 329 215 obj/c_002_003.bmp 1
    expect_silent_until 600
    expect_sound_from 600 0.03 0.3
}
