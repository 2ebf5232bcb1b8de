// Runs before the game starts: the settings folder comes back from IndexedDB first, so that
// the game opens the player's own progress.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/home/web_user/.local/share/busgame';
  FS.mkdirTree(dir);
  var persistent = true;
  try {
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    persistent = false;
    console.warn('busgame: no IndexedDB here; progress lasts until the page closes');
  }
  if (!persistent) return;
  addRunDependency('busgame-settings');
  FS.syncfs(true, function (err) {
    if (err) console.warn('busgame: the saved progress could not be read back: ' + err);
    removeRunDependency('busgame-settings');
  });
  // One sync at a time; a commit that comes in while one runs is folded into the next.
  var busy = false, again = false;
  Module.busgameSync = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn('busgame: progress not saved to the browser: ' + err);
      if (again) { again = false; Module.busgameSync(); }
    });
  };
});
