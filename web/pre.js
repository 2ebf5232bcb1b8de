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
  var mount = FS.lookupPath(dir).node.mount;
  // What IndexedDB holds, as of the last write that went out (the paths are what counts).
  var saved = null;
  var writing = 0;
  function localFiles() {
    var files = null;
    IDBFS.getLocalSet(mount, function (err, set) { if (!err) files = set.entries; });
    return files;
  }

  addRunDependency('busgame-settings');
  FS.syncfs(true, function (err) {
    if (err) console.warn('busgame: the saved progress could not be read back: ' + err);
    else saved = localFiles();
    removeRunDependency('busgame-settings');
  });

  // Called by the settings store after each commit. The changed files go to IndexedDB in one
  // transaction, started here and now rather than after a look at what the database holds
  // (which is how IDBFS's own sync begins): by the time the commit returns to the game its
  // bytes are on their way, so a reload or a closed tab a moment later finds them saved.
  Module.busgameSync = function () {
    var db = IDBFS.dbs[mount.mountpoint];
    var files = db && saved && localFiles();
    if (!files) {
      FS.syncfs(false, function (err) {
        if (err) console.warn('busgame: progress not saved to the browser: ' + err);
      });
      return;
    }
    var tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      console.warn('busgame: progress not saved to the browser: ' + e);
      return;
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    var before = saved;
    Object.keys(files).forEach(function (path) {
      // Every file, changed or not: the store keeps one small file, and two commits within
      // a millisecond carry the same time.
      IDBFS.loadLocalEntry(path, function (err, entry) {
        if (!err) store.put(entry, path);
      });
    });
    Object.keys(before).forEach(function (path) {
      if (!files[path]) store.delete(path);
    });
    saved = files;
    writing++;
    tx.oncomplete = function () { writing--; };
    tx.onabort = tx.onerror = function () {
      writing--;
      // The next commit writes everything again.
      saved = {};
      console.warn('busgame: progress not saved to the browser: ' + (tx.error || 'aborted'));
    };
    if (tx.commit) tx.commit();
  };
  // True while a commit's write has not reached IndexedDB yet.
  Module.busgameSaving = function () { return writing > 0; };
});
