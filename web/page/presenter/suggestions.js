// The sizes suggested for A's file: (format, width, height), best first, a
// button each (a click is the controls'), and whether the first is a guess.
import { $ } from '../shared/dom.js';

// `ranking` as the module gives it (see suggest there), or null while the
// file is read; `failure` the reason none could be made.
export function showSuggestions(ranking, failure = '') {
    const list = $('suggestions');
    list.replaceChildren();
    delete list.dataset.guess;
    delete list.dataset.certain;
    if (failure) {
        list.textContent = `none: ${failure}`;
        list.dataset.state = 'failed';
        return;
    }
    if (!ranking) {
        list.dataset.state = 'reading';
        return;
    }
    for (const s of ranking.sizes) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = `${s.format} ${s.width} × ${s.height}` + (s.short ? ', the last frame cut short' : '');
        Object.assign(button.dataset, { format: s.format, width: s.width, height: s.height, frames: s.frames });
        if (s.short) button.dataset.missing = s.missing_bytes;
        list.append(button);
    }
    if (ranking.guess) {
        const note = document.createElement('span');
        note.className = 'guess';
        note.textContent = 'a guess: nothing in the file tells these sizes apart';
        list.append(note);
        list.dataset.guess = '1';
    }
    if (ranking.certain) list.dataset.certain = '1';
    list.dataset.state = 'done';
}
