# The save/load screen's pictures: the page with its four rows, the headers, digits and marks, the
# thumbnail frame, the hints and the buttons, all drawn by the content maker.
zt_content_recipe(saveload_pictures.cpp)
zt_demo_content(saveload-screen)
