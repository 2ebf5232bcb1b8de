// The page's side of a few of Emscripten's own functions.
mergeInto(LibraryManager.library, {
  // SDL sizes a high-density canvas by this ratio. A phone's third device pixel per CSS pixel
  // costs more than half the frame rate and shows nothing a player sees: two at most.
  emscripten_get_device_pixel_ratio__sig: 'd',
  // SDL's web audio driver calls these from its inline JavaScript, where the linker cannot
  // see them; SDL's video always calls this function, so they come in with it.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2.0);
  },
});
