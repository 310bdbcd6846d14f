# The story's text window: the frame with its name plate, the panel's seven buttons and their
# captions, and the message window's wait icon.
zt_content_recipe(window_pictures.cpp)
zt_demo_content(story-window)
